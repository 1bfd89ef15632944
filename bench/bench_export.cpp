// Export speed: bench_export [--lines N] [--keep DIR]
//
// Writes a synthetic WinRoute HTTP log of N lines (1,000,000 by default) over
// one month (March 2007), imports it with zarvum-cli (the database is kept in
// DIR and reused by the next run with the same N), then exports the month
// with all four sections and every user: the summary, every user, address
// and month page and the day table, and every site page linked from them.
// Prints the time of the summary alone (the reference: what the window shows
// first), the time of the whole export and of a second export that replaces
// the first, the pages written, and the peak memory of the process.
#include "BenchOptions.h"
#include "LogGenerator.h"
#include "ProcessFigures.h"

#include "export/ReportExport.h"
#include "reports/Reports.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace zarvum;
using namespace zarvum::bench;

namespace {

// Processor seconds of this process so far (user and system), which a busy
// shared machine changes less than the wall clock.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<BenchOptions> given = benchOptions(app.arguments(), "bench_export [--lines N] [--keep DIR]");
    if (!given)
        return 2;
    const qint64 lines = given->lines;
    const QString keep = given->keep;
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(dir);
    const QString dbPath = dir + QStringLiteral("/bench_export_%1.mdb").arg(lines);

    if (!QFile::exists(dbPath)) {
        GeneratorOptions options;
        options.months = 1;
        options.start = QDateTime(QDate(2007, 3, 1), QTime(0, 0), Qt::UTC);
        const QString logPath = dir + QStringLiteral("/bench_export.log");
        QString error;
        if (!writeGeneratedLog<WebLogGenerator>(logPath, lines, options, &error))
            qFatal("cannot write %s: %s", qPrintable(logPath), qPrintable(error));
        QElapsedTimer timer;
        timer.start();
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/zarvum-cli"),
                  {"import", "http", logPath, "--no-resume", "--db", dbPath, "--ini",
                   dir + QStringLiteral("/kerio.ini")});
        if (!cli.waitForFinished(-1) || cli.exitCode() != 0)
            qFatal("import failed: %s", cli.readAllStandardError().constData());
        QFile::remove(logPath);
        std::printf("import of %lld lines: %.2f s\n", static_cast<long long>(lines),
                    double(timer.nsecsElapsed()) / 1e9);
    }

    Database db(dbPath);
    ReportRequest request;
    request.kind = LogKind::Web;
    request.start = QDate(2007, 3, 1);
    request.end = QDate(2007, 3, 31);
    request.sections = {true, true, true, true};
    request.priceIn = QStringLiteral(" 1,50");
    request.users = selectionUsers(db, LogKind::Web, request.start, request.end);

    QElapsedTimer timer;
    timer.start();
    const QString summary = buildSummaryBody(db, request);
    const double summarySeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("summary page alone: %.2f s (%lld characters)\n", summarySeconds,
                static_cast<long long>(summary.size()));

    ExportOptions options;
    options.request = request;
    options.folder = dir + QStringLiteral("/report");
    for (const char* run : {"export", "export over the previous one"}) {
        timer.restart();
        const double cpuBefore = cpuSeconds();
        const ExportResult result = exportReport(db, options);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%s: %d pages in %.2f s (processor %.2f s) = %.0f pages/s, %.1f times the summary alone\n", run,
                    result.pages, seconds, cpuSeconds() - cpuBefore, result.pages / seconds, seconds / summarySeconds);
    }
    std::printf("peak memory (VmHWM): %.1f MB\n", double(procStatusKb("VmHWM:")) / 1024.0);
    return 0;
}
