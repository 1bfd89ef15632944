// The window as a user drives it over a big log, offscreen:
// gui_window [--lines N] [--cli PATH] [--keep DIR] [--db LOCATION]
// [--shot FILE]. Writes an HTTP log of N
// lines (1,000,000 by default), imports it with the window's own button,
// builds the web summary (every user, every section), follows the link to the
// analysis of the busiest site, goes back and forward, and scrolls that page
// to its end. Each page is also built by zarvum-cli over the same database and
// settings in the same run, so the window's figures are printed beside the
// command line's and as ratios to it.
#include "LogGenerator.h"

#include "app/PagedBrowser.h"
#include "app/MainWindow.h"
#include "app/UserDialogs.h"
#include "reports/Reports.h"
#include "store/Database.h"
#include "reports/Link.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include <sys/resource.h>

using namespace zarvum;
using namespace zarvum::bench;

namespace {

// Answers No to every question (a fresh import, nothing printed) and reports
// any error, which ends the run.
class NoDialogs : public UserDialogs {
public:
    bool ask(const QString&) override { return false; }
    Answer askYesNoCancel(const QString&) override { return Answer::No; }
    void error(const QString& message) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(message)), std::exit(1);
    }
    void info(const QString& message) override { std::printf("%s\n", qPrintable(message)); }
    QString chooseFileToOpen(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QAction* popUp(QMenu&, const QPoint&) override { return nullptr; }
};

template <class T>
T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return found;
}

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Processor time of this process and of the children waited for: on a
// machine shared with other work the wall-clock figures swell with the load,
// these much less.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Runs zarvum-cli twice and gives the better wall-clock time; the page it
// wrote is left in `out`.
Timing timeCli(const QString& cli, QStringList args, const QString& out)
{
    args << "--out" << out;
    Timing best{1e9, 1e9};
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer t;
        t.start();
        const double cpu = childCpuSeconds();
        QProcess p;
        p.start(cli, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "zarvum-cli failed: %s\n", p.readAllStandardError().constData());
            std::exit(1);
        }
        best.wall = std::min(best.wall, seconds(t));
        best.cpu = std::min(best.cpu, childCpuSeconds() - cpu);
    }
    return best;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList args = app.arguments();
    auto option = [&](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const qint64 lines = option("--lines", "1000000").toLongLong();
    const QString cli = option("--cli", QCoreApplication::applicationDirPath() + "/../src/zarvum-cli");
    QTemporaryDir tmp;
    const QString dir = option("--keep", tmp.path());
    const QString log = dir + "/http.log";
    const QString ini = dir + "/kerio.ini";
    // A server's database (--db postgresql://...) is taken as it is: the
    // import then adds the log to whatever it holds.
    const QString db = option("--db", dir + "/zedezi.mdb");
    const QString shot = option("--shot", QString());
    QFile::remove(ini);
    if (!db.startsWith(QLatin1String("postgres")))
        QFile::remove(db);

    QString error;
    if (!writeGeneratedLog<WebLogGenerator>(log, lines, {}, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(log), qPrintable(error));
        return 1;
    }

    NoDialogs dialogs;
    MainWindow window(ini, db, &dialogs);
    window.resize(782, 553);
    window.show();
    QCoreApplication::processEvents();
    auto* view = control<PagedBrowser>(&window, "WebBrowser");

    QElapsedTimer t;
    t.start();
    control<QLineEdit>(&window, "PatchHttp")->setText(log);
    control<QPushButton>(&window, "LoadHttp")->click();
    std::printf("import of %lld lines through the window: %.2f s\n", static_cast<long long>(lines), seconds(t));

    const QDate from(2006, 1, 1);
    const QDate to(2006, 12, 31);
    control<QDateEdit>(&window, "StartDate")->setDate(from);
    control<QDateEdit>(&window, "EndDate")->setDate(to);
    control<QCheckBox>(&window, "CheckCharts")->setChecked(false);
    // Every user and every section, as the command line's report takes them.
    control<QCheckBox>(&window, "CheckAllUser")->click();
    control<QCheckBox>(&window, "CheckAllDetal")->click();

    Timing built;
    window.setSummaryBuilder([&](Database& d, const ReportRequest& r) {
        QElapsedTimer b;
        b.start();
        const double cpu = cpuSeconds();
        QString body = buildSummaryBody(d, r);
        built = {seconds(b), cpuSeconds() - cpu};
        return body;
    });
    window.setDetailBuilder([&](Database& d, const ReportRequest& r, const Link& l) {
        QElapsedTimer b;
        b.start();
        const double cpu = cpuSeconds();
        QString body = buildDetailBody(d, r, l);
        built = {seconds(b), cpuSeconds() - cpu};
        return body;
    });
    // A step of the window, up to its first screen painted.
    auto timed = [&](const std::function<void()>& step) {
        QElapsedTimer s;
        s.start();
        const double cpu = cpuSeconds();
        step();
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        return Timing{seconds(s), cpuSeconds() - cpu};
    };

    const QStringList common{"--db",   db,
                             "--ini",  ini,
                             "--from", from.toString("dd.MM.yyyy"),
                             "--to",   to.toString("dd.MM.yyyy")};
    built = {};
    const Timing summaryWindow = timed([&] { control<QPushButton>(&window, "CreateResult")->click(); });
    if (window.history().count() != 1) {
        std::fprintf(stderr, "the summary was not built (button enabled: %d)\n",
                     int(control<QPushButton>(&window, "CreateResult")->isEnabled()));
        return 1;
    }
    const Timing summaryBuilt = built;
    const Timing summaryCli = timeCli(cli,
                                      QStringList{"report", "web"} + common +
                                          QStringList{"--sections", "0,1,2,3", "--no-charts"},
                                      dir + "/summary.html");
    const bool summaryEqual = readText(dir + "/summary.html") == window.currentPage();
    if (!shot.isEmpty())
        window.grab().save(shot);

    QString site;
    qint64 siteLines = 0;
    {
        RowSet rows = window.database().select(
            "SELECT Syte, count(*) AS n FROM http GROUP BY Syte ORDER BY 2 DESC LIMIT 1");
        if (rows.next()) {
            site = rows.text("Syte");
            siteLines = rows.number("n");
        }
    }
    const Link link{"6", site};
    built = {};
    const Timing siteWindow = timed([&] { window.followLink(link); });
    const Timing siteBuilt = built;
    const QString sitePage = window.currentPage();
    const qsizetype siteRows = sitePage.count("<tr") - 2;
    const Timing siteCli = timeCli(cli, QStringList{"page", "web", makeHref(link.code, link.value)} + common,
                                   dir + "/site.html");
    const bool siteEqual = readText(dir + "/site.html") == sitePage;

    const Timing back = timed([&] { control<QPushButton>(&window, "BackHist")->click(); });
    const Timing forward = timed([&] { control<QPushButton>(&window, "GoHist")->click(); });
    const bool forwardRight = window.currentPage() == sitePage;

    // The reader drags the scroll bar to the end, again and again, until the
    // whole page is in the view; the longest single move is the longest the
    // window stays busy.
    int moves = 0;
    Timing longest;
    QElapsedTimer all;
    all.start();
    const double allCpu = cpuSeconds();
    while (view->hasMoreParts() && moves < 10000) {
        const Timing move = timed([&] { view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum()); });
        if (move.wall > longest.wall)
            longest = move;
        ++moves;
    }
    const Timing scrolled{seconds(all), cpuSeconds() - allCpu};

    std::printf("\nwall-clock seconds (processor seconds in brackets); first screen: after the page text is built\n");
    std::printf("%-34s %16s %16s %16s %16s %13s\n", "page", "cli", "page text", "first screen", "window",
                "window / cli");
    auto row = [&](const char* name, Timing cliTime, Timing builtTime, Timing windowTime) {
        std::printf("%-34s %7.3f (%6.3f) %7.3f (%6.3f) %7.3f (%6.3f) %7.3f (%6.3f) %5.2f (%5.2f)\n", name, cliTime.wall,
                    cliTime.cpu, builtTime.wall, builtTime.cpu, windowTime.wall - builtTime.wall,
                    windowTime.cpu - builtTime.cpu, windowTime.wall, windowTime.cpu, windowTime.wall / cliTime.wall,
                    windowTime.cpu / cliTime.cpu);
    };
    row("web summary", summaryCli, summaryBuilt, summaryWindow);
    row("site analysis (link followed)", siteCli, siteBuilt, siteWindow);
    row("back (to the summary)", summaryCli, {}, back);
    row("forward (to the site analysis)", siteCli, {}, forward);
    std::printf("\nbusiest site: %s, %lld log lines, %lld rows on its page, %.1f MB of HTML\n", qPrintable(site),
                static_cast<long long>(siteLines), static_cast<long long>(siteRows),
                double(sitePage.size()) * 2 / 1048576.0);
    std::printf("summary: %.1f MB of HTML\n", double(readText(dir + "/summary.html").size()) * 2 / 1048576.0);
    std::printf("scrolled to the end of the site analysis: %d moves, %.2f s (%.2f s) in all, longest move %.3f s (%.3f "
                "s)\n",
                moves, scrolled.wall, scrolled.cpu, longest.wall, longest.cpu);
    std::
        printf("pages equal to the command line's: summary %s, site analysis %s; forward shows the site analysis: %s\n",
               summaryEqual ? "yes" : "NO", siteEqual ? "yes" : "NO", forwardRight ? "yes" : "NO");
    return 0;
}
