// How long a big detail page takes from the database to the screen and to
// paper: gui_view [--rows N] [--pdf FILE] [--png FILE] [--whole]. Builds a site analysis
// page of about N rows (20,000 by default), then times each step: the page
// text, the first screen of the view (given the page in parts, as the window
// does), scrolling to the end, and printing the whole page to a PDF file.
// --whole also times the page handed to a view at once and laid out whole;
// --png saves the view scrolled to the end.
#include "app/PagedBrowser.h"
#include "common/DayStamp.h"
#include "reports/Reports.h"
#include "store/Database.h"
#include "reports/Link.h"
#include "viewer/PageFrame.h"
#include "viewer/ViewMarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace zarvum;

namespace {

// Processor time of the process: on a shared machine the wall-clock figures
// swell with the load, this much less.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    int rows = 20000;
    const QStringList args = app.arguments();
    if (args.contains("--rows"))
        rows = args[args.indexOf("--rows") + 1].toInt();

    QTemporaryDir dir;
    Database db(dir.filePath("zedezi.mdb"));
    db.beginTransaction();
    const QDate first(2026, 10, 1);
    for (int i = 0; i < rows; ++i) {
        const QDate d = first.addDays(i % 60);
        const QString url =
            QStringLiteral("http://www.news1.ru/catalog/item/view.html?id=%1&page=%2").arg(i).arg(i % 97);
        db.execute("INSERT INTO http (datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes) VALUES (?,?,?,?,?,?,?,?)",
                   {d.toString("dd/MMM/yyyy:10:00:00"), d.toString("dd.MM.yyyy"), dayStamp(d), "192.168.0.10",
                    QStringLiteral("user%1").arg(i % 7), url, "http://www.news1.ru", 1000 + i});
    }
    db.commit();

    ReportRequest request;
    request.start = first;
    request.end = first.addDays(90);
    request.priceIn = QStringLiteral(" 1,50");
    request.locale = QLocale();

    QElapsedTimer t;
    t.start();
    const QString page = framePage(buildDetailBody(db, request, Link{"6", "http://www.news1.ru"}));
    const double buildSeconds = t.nsecsElapsed() / 1e9;

    t.restart();
    const QString markup = markupForView(page);
    const double markupSeconds = t.nsecsElapsed() / 1e9;

    // As the window shows it: the first part at once, the next one each time
    // the reader nears the end of what the view holds.
    PagedBrowser view;
    view.resize(625, 480);
    view.show();
    QApplication::processEvents();
    t.restart();
    double cpu = cpuSeconds();
    view.showPage(page);
    view.viewport()->repaint();
    QApplication::processEvents();
    const double firstScreenSeconds = t.nsecsElapsed() / 1e9;
    const double firstScreenCpu = cpuSeconds() - cpu;
    int moves = 0;
    double longest = 0;
    QElapsedTimer all;
    all.start();
    double longestCpu = 0;
    const double scrollCpu = cpuSeconds();
    while (view.hasMoreParts()) {
        t.restart();
        cpu = cpuSeconds();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
        QApplication::processEvents();
        longest = std::max(longest, t.nsecsElapsed() / 1e9);
        longestCpu = std::max(longestCpu, cpuSeconds() - cpu);
        if (args.contains("--moves"))
            std::printf("move %d: %.3f s\n", moves + 1, t.nsecsElapsed() / 1e9);
        ++moves;
    }
    const double scrollSeconds = all.nsecsElapsed() / 1e9;
    // The end of the page as the reader sees it, to look at.
    if (args.contains("--png"))
        view.grab().save(args[args.indexOf("--png") + 1]);
    const double scrollCpuSeconds = cpuSeconds() - scrollCpu;

    // The earlier way, for comparison: the whole page handed to the view and
    // laid out at once.
    double wholeSeconds = -1;
    if (args.contains("--whole")) {
        QTextBrowser whole;
        whole.resize(625, 480);
        t.restart();
        whole.setHtml(markup);
        whole.document()->size();
        whole.show();
        QApplication::processEvents();
        wholeSeconds = t.nsecsElapsed() / 1e9 + markupSeconds;
    }

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = args.contains("--pdf") ? args[args.indexOf("--pdf") + 1] : dir.filePath("page.pdf");
    printer.setOutputFileName(pdf);
    view.showPage(page);
    t.restart();
    view.printPage(&printer);
    const double printSeconds = t.nsecsElapsed() / 1e9;

    std::printf("site analysis page: %d rows, %.1f MB of HTML\n", rows, page.size() * 2 / 1048576.0);
    std::printf("build page text:        %.3f s\n", buildSeconds);
    std::printf("view markup, whole page: %.3f s\n", markupSeconds);
    std::printf("first screen, in parts:  %.3f s, processor %.3f s (after the page text)\n", firstScreenSeconds,
                firstScreenCpu);
    std::printf("scrolled to the end:     %.3f s, processor %.3f s, %d moves, longest %.3f s, processor %.3f s\n",
                scrollSeconds, scrollCpuSeconds, moves, longest, longestCpu);
    if (wholeSeconds >= 0)
        std::printf("whole page at once:      %.3f s (markup and layout, after the page text)\n", wholeSeconds);
    std::printf("print to PDF:            %.3f s (%.1f MB)\n", printSeconds, QFileInfo(pdf).size() / 1048576.0);
    return 0;
}
