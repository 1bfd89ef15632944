// The server engine's speed: bench_server [--lines N] [--keep DIR]
// (--keep leaves the log in DIR and the database zarvum_bench on the server)
//
// Needs a PostgreSQL server named by PGHOST, PGPORT, PGUSER, PGPASSWORD and
// PGDATABASE (for a throwaway one: pg_virtualenv -v 15 build/bench/bench_server)
// and psql. Makes the database zarvum_bench on it (dropping an old one),
// writes a synthetic WinRoute HTTP log of N lines (1,000,000 by default) and,
// in the same run:
//  - imports it through runImport (the COPY path) and prints lines per second;
//  - copies the very rows it stored with psql's plain \copy into a table of
//    the same shape, the reference, and prints rows per second and the ratio
//    (three rounds of both, medians);
//  - builds the web summary page (all four sections, every user, the two
//    most visited sites in the exclusion list) and one plain SELECT count(*), sum(Sizes) scan of
//    the table, best of three each, and prints both and their ratio; and the
//    time to stream the summary's columns of every row to the program.
#include "BenchOptions.h"
#include "LogGenerator.h"

#include "import/LogImport.h"
#include "settings/Settings.h"
#include "reports/Reports.h"
#include "reports/WebSummaryScan.h"
#include "store/BulkSelect.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zarvum;
using namespace zarvum::bench;

namespace {

const char kDatabase[] = "zarvum_bench";

void admin(const QString& sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setDatabaseName(qEnvironmentVariable("PGDATABASE"));
        if (!db.open())
            qFatal("cannot reach the server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}

// Runs psql on the bench database; the seconds it took.
double psql(const QString& command)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-d"), QString::fromLatin1(kDatabase), QStringLiteral("-c"), command});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("psql %s failed: %s", qPrintable(command), p.readAllStandardError().constData());
    return double(timer.nsecsElapsed()) / 1e9;
}

template <typename F>
double bestOfThree(F&& f)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<BenchOptions> given =
        benchOptions(app.arguments(), "bench_server [--lines N] [--keep DIR] (server from PGHOST, PGPORT, PGUSER, "
                                      "PGPASSWORD, PGDATABASE)");
    if (!given)
        return 2;
    const qint64 lines = given->lines;
    const QString keep = given->keep;
    if (!qEnvironmentVariableIsSet("PGHOST") || !qEnvironmentVariableIsSet("PGDATABASE")) {
        std::fprintf(stderr, "bench_server: needs a server in PGHOST and PGDATABASE (pg_virtualenv sets them)\n");
        return 2;
    }
    // The log and the reference's rows are read from memory where the
    // machine has a tmpfs: from a disk they are read at whatever speed the
    // page cache happens to give, and that, not the import, would be timed.
    QTemporaryDir tmp(QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/bench_server-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/bench_server-XXXXXX"));
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(dir);
    const QString logPath = dir + "/bench-http.log";
    if (!writeGeneratedLog<WebLogGenerator>(logPath, lines, {}))
        qFatal("cannot write %s", qPrintable(logPath));
    std::printf("log: %lld lines, %.1f MB\n", static_cast<long long>(lines),
                double(QFileInfo(logPath).size()) / 1048576.0);

    const QString port = qEnvironmentVariable("PGPORT");
    const QString uri = QStringLiteral("postgresql://%1@%2%3/%4")
                            .arg(qEnvironmentVariable("PGUSER"), qEnvironmentVariable("PGHOST"),
                                 port.isEmpty() ? QString() : ":" + port, kDatabase);
    std::unique_ptr<Database> database;

    ImportOptions options;
    options.kind = LogKind::Web;
    options.path = logPath;
    options.resume = false;
    Settings settings(dir + "/kerio.ini");
    options.storeResumeState = [&settings](const ResumeState& state) { settings.setResumeState(LogKind::Web, state); };
    const QString rows = dir + "/rows.tsv";
    const QString columns = QStringLiteral("(datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes)");
    // Three rounds of the import into a new database and of the reference,
    // psql's \copy of the very rows the import stored; the medians are
    // compared. Each timed write starts from a checkpoint, so that neither
    // pays for writing out what the other wrote, and after the import comes
    // what autovacuum would do soon (the statistics the statements are
    // planned with, of the rows and of their sums), so that it does not run
    // beside the reference.
    std::vector<double> importTimes, copyTimes;
    ImportSummary summary;
    for (int round = 0; round < 3; ++round) {
        database.reset();
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
        admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(kDatabase));
        database = std::make_unique<Database>(uri);
        database->ensureOpen();
        psql(QStringLiteral("CHECKPOINT"));
        QElapsedTimer timer;
        timer.start();
        summary = runImport(*database, options);
        importTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        psql(QStringLiteral("VACUUM ANALYZE"));
        if (round == 0)
            psql(QStringLiteral("\\copy http %1 TO '%2'").arg(columns, rows));
        psql(QStringLiteral("CREATE TABLE http_ref (LIKE http)"));
        psql(QStringLiteral("CHECKPOINT"));
        copyTimes.push_back(psql(QStringLiteral("\\copy http_ref %1 FROM '%2'").arg(columns, rows)));
        psql(QStringLiteral("DROP TABLE http_ref"));
        std::printf("round %d: runImport %.2f s, psql \\copy %.2f s\n", round + 1, importTimes.back(),
                    copyTimes.back());
    }
    Database& db = *database;
    std::sort(importTimes.begin(), importTimes.end());
    std::sort(copyTimes.begin(), copyTimes.end());
    const double importSeconds = importTimes[1];
    const double importRate = double(summary.linesRead) / importSeconds;
    std::printf("runImport: %lld lines (%lld stored) in %.2f s = %.0f lines/s (median of three)\n",
                static_cast<long long>(summary.linesRead), static_cast<long long>(summary.stored), importSeconds,
                importRate);
    const double copySeconds = copyTimes[1];
    const double copyRate = double(summary.stored) / copySeconds;
    std::printf("psql \\copy of the same rows: %lld rows in %.2f s = %.0f rows/s (median of three)\n",
                static_cast<long long>(summary.stored), copySeconds, copyRate);
    std::printf("ratio runImport / psql \\copy: %.2f\n", importRate / copyRate);

    ReportRequest r;
    r.kind = LogKind::Web;
    r.start = QDate(2000, 1, 1);
    r.end = QDate(2100, 1, 1);
    r.users = selectionUsers(db, LogKind::Web, r.start, r.end);
    r.sections = {true, true, true, true};
    r.priceIn = QStringLiteral(" 1,50");
    // The two most visited sites are left out, so that the summary leaves
    // out rows indeed (the generated sites are random names).
    QStringList topSites;
    qint64 topRows = 0;
    {
        RowSet top = db.select(QStringLiteral("SELECT Syte, count(*) AS n FROM http WHERE Syte IS NOT NULL"
                                              " GROUP BY Syte ORDER BY count(*) DESC, Syte LIMIT 2"));
        while (top.next()) {
            topSites << top.text(QStringLiteral("Syte"));
            topRows += top.number(QStringLiteral("n"));
        }
    }
    r.siteListActive = true;
    r.siteList = topSites.join(QLatin1Char(';')) + QLatin1Char(';');
    r.locale = QLocale(QLocale::Russian, QLocale::Russia);
    qint64 pageSize = 0;
    const double pageSeconds = bestOfThree([&] { pageSize = buildSummaryBody(db, r).size(); });
    qint64 scanned = 0;
    const double scanSeconds = bestOfThree([&] {
        RowSet s = db.select(QStringLiteral("SELECT count(*) AS n, sum(Sizes) AS s FROM http"));
        s.next();
        scanned = s.number(QStringLiteral("n"));
    });
    std::printf("SELECT count(*), sum(Sizes) scan: %.3f s\n", scanSeconds);
    // The floor of any pass on the client: the summary's columns of every row
    // streamed through BulkSelect, nothing done with them.
    const double streamSeconds = bestOfThree([&] {
        BulkSelect rows(db,
                        QStringLiteral(
                            "SELECT Users, IPklient, Syte, Datka, Sizes FROM http WHERE UDatka >= ? AND UDatka <= ?"),
                        {0, qint64(1) << 40});
        qint64 n = 0;
        while (rows.next())
            n += rows.text(0).size();
    });
    std::printf("streaming the pass's five columns of every row: %.3f s, ratio to the scan %.2f\n", streamSeconds,
                streamSeconds / scanSeconds);
    std::printf("web summary over %lld rows (%d users, two sites excluded: %s with %lld rows; page of %lld "
                "characters): %.3f s, ratio to the scan %.2f\n",
                static_cast<long long>(scanned), int(r.users.size()), qPrintable(topSites.join(QStringLiteral(", "))),
                static_cast<long long>(topRows), static_cast<long long>(pageSize), pageSeconds,
                pageSeconds / scanSeconds);
    r.siteListActive = false;
    const double allSitesSeconds = bestOfThree([&] { buildSummaryBody(db, r); });
    std::printf("web summary, no site excluded: %.3f s, ratio to the scan %.2f\n", allSitesSeconds,
                allSitesSeconds / scanSeconds);
    const double statementsSeconds = bestOfThree([&] { buildSummaryBodyWith(db, r, WebSummaryPlan::Statements); });
    std::printf("web summary, one statement per section: %.3f s, ratio to the scan %.2f\n", statementsSeconds,
                statementsSeconds / scanSeconds);

    // With --keep the database stays too, for looking at the statements.
    if (keep.isEmpty())
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
    return 0;
}
