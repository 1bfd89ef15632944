// Times the summary and detail pages on synthetic web logs of 1 and 5 million
// rows: about 50 users, 60 client addresses, 2000 sites visited with a skew,
// six months. The databases are kept in the work folder between runs.
//
//   bench_reports [workdir [--all]]   (default: the system's temporary folder)
//   bench_reports --db FILE           (the whole span of an imported log)
#include "common/DayStamp.h"
#include "common/Error.h"
#include "reports/Reports.h"
#include "reports/WebSummaryScan.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace zarvum;

namespace {

const QDate kFirstDay(2007, 1, 1);
const QDate kLastDay(2007, 6, 30);

// Rows in time order, as an import writes them; every value derives from the
// row number through a few multiplicative hashes.
void fill(Database& db, qint64 rows)
{
    const qint64 days = kFirstDay.daysTo(kLastDay) + 1;
    db.beginTransaction();
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1),"
                   " r AS (SELECT i, (i * 2654435761) % 4294967296 AS h, ? + (i * ? / ?) AS d FROM n),"
                   " s AS (SELECT i, h, d, (h * 48271) % 2147483647 AS h2, (h * 69621) % 2147483647 AS h3, (h * 16807) % 2147483647 AS h4 FROM r)"
                   " INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes)"
                   " SELECT strftime('%d/', d * 86400, 'unixepoch')"
                   "        || substr('JanFebMarAprMayJunJulAugSepOctNovDec', strftime('%m', d * 86400, 'unixepoch') * 3 - 2, 3)"
                   "        || strftime('/%Y:%H:%M:%S', d * 86400 + i % 86400, 'unixepoch'),"
                   "        strftime('%d.%m.%Y', d * 86400, 'unixepoch'), d * 86400,"
                   "        '192.168.0.' || ((h % 50 + CASE WHEN h2 % 7 = 0 THEN h2 % 11 ELSE 0 END) % 60),"
                   "        'user' || (h % 50),"
                   "        'http://site' || ((h3 % 2000) * (h3 % 2000) / 2000) || '.com/page' || (h4 % 1000) || '.html',"
                   "        'http://site' || ((h3 % 2000) * (h3 % 2000) / 2000) || '.com',"
                   "        h4 % 50000"
                   " FROM s"),
               {rows, dayStamp(kFirstDay) / 86400, days, rows});
    db.commit();
}

std::unique_ptr<Database> openFilled(const QString& dir, qint64 rows)
{
    const QString path = QDir(dir).filePath(QStringLiteral("bench_reports_%1.mdb").arg(rows));
    auto db = std::make_unique<Database>(path);
    RowSet count = db->select(QStringLiteral("SELECT count(*) AS n FROM http"));
    count.next();
    if (count.number(QStringLiteral("n")) != rows) {
        db->execute(QStringLiteral("DELETE FROM http"));
        QElapsedTimer t;
        t.start();
        fill(*db, rows);
        std::printf("filled %lld rows in %.1f s\n", static_cast<long long>(rows), t.elapsed() / 1000.0);
    }
    return db;
}

ReportRequest request(Database& db, QDate start, QDate end)
{
    ReportRequest r;
    r.kind = LogKind::Web;
    r.start = start;
    r.end = end;
    r.users = selectionUsers(db, LogKind::Web, start, end);
    r.sections = {true, true, true, true};
    r.priceIn = QStringLiteral(" 1,50");
    r.siteListActive = true;
    r.siteList = QStringLiteral("http://site1.com;http://site7.com;");
    r.locale = QLocale(QLocale::Russian, QLocale::Russia);
    return r;
}

template <typename F>
double seconds(F&& f, int repeats = 3)
{
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void summary(Database& db, const char* name, QDate start, QDate end, bool withStatements)
{
    ReportRequest r;
    const double list = seconds([&] { r = request(db, start, end); });
    QString body;
    const double s = seconds([&] { body = buildSummaryBody(db, r, WebSummaryPlan::OnePass); });
    std::printf("%-34s user list %6.3f s   four sections %6.3f s   (%lld characters)\n", name, list, s, static_cast<long long>(body.size()));
    if (withStatements) {
        QString plain;
        const double p = seconds([&] { plain = buildSummaryBody(db, r, WebSummaryPlan::Statements); }, 1);
        std::printf("%-34s one statement per section %6.3f s, same page: %s\n", "", p, plain == body ? "yes" : "NO");
    }
}

void sitePage(Database& db, const QString& site)
{
    ReportRequest r = request(db, kFirstDay, kLastDay);
    r.siteListActive = false;
    QString body;
    const double s = seconds([&] { body = buildDetailBody(db, r, Link{QStringLiteral("6"), site}); });
    std::printf("%-34s page %6.3f s   (%lld rows, %lld characters)\n", qPrintable(QStringLiteral("site analysis of ") + site), s,
                static_cast<long long>(body.count(QLatin1String("<tr align=center>")) - 1), static_cast<long long>(body.size()));
}

} // namespace

int run(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]).startsWith("-") && QByteArray(argv[1]) != "--db") {
        std::fprintf(stderr, "usage: bench_reports [DIR [--all]] | bench_reports --db FILE\n");
        return 2;
    }
    if (argc > 2 && QByteArray(argv[1]) == "--db") {
        // An existing database (an imported log): its whole span, both ways.
        Database db(QString::fromLocal8Bit(argv[2]));
        RowSet span = db.select(QStringLiteral("SELECT min(UDatka) AS a, max(UDatka) AS b FROM http"));
        span.next();
        const QDate epoch(1970, 1, 1);
        summary(db, "whole span", epoch.addDays(span.number(QStringLiteral("a")) / 86400), epoch.addDays(span.number(QStringLiteral("b")) / 86400), true);
        return 0;
    }
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // The statements take about 20 s over 5M rows; "--all" times them too.
    const bool withStatements = argc > 2 && QByteArray(argv[2]) == "--all";
    {
        auto db = openFilled(dir, 1000000);
        summary(*db, "1M rows, whole period", kFirstDay, kLastDay, true);
        sitePage(*db, QStringLiteral("http://site0.com"));
    }
    {
        auto db = openFilled(dir, 5000000);
        summary(*db, "5M rows, whole period", kFirstDay, kLastDay, withStatements);
        summary(*db, "5M rows, March", QDate(2007, 3, 1), QDate(2007, 3, 31), true);
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const zarvum::Error& e) {
        std::fprintf(stderr, "bench_reports: %s\n", e.what());
        return 1;
    }
}
