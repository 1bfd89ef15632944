// Times the summary and detail pages on synthetic web logs of 1 and 5 million
// rows: about 50 users, 60 client addresses, 2000 sites visited with a skew,
// six months. The databases are kept in the work folder between runs. Each
// summary is also given as a ratio to one plain scan of the same rows
// (SELECT count(*), sum(Sizes)), and 1M rows of 10,000 distinct users as a
// ratio to 1M rows of 50.
//
//   bench_reports [workdir [--all]]   (default: the system's temporary folder)
//   bench_reports --sites [workdir]   (1M rows of 1M distinct sites: time and
//                                      the peak resident memory of the summary)
//   bench_reports --db FILE           (the whole span of an imported log)
#include "common/DayStamp.h"
#include "common/Error.h"
#include "reports/Reports.h"
#include "reports/WebSummaryScan.h"
#include "store/BulkSelect.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>

using namespace zarvum;

namespace {

const QDate kFirstDay(2007, 1, 1);
const QDate kLastDay(2007, 6, 30);

// The shape of a synthetic database.
struct Shape {
    qint64 rows = 0;
    qint64 users = 50;
    bool distinctSites = false; // every row a site of its own
};

QString fileName(const Shape& shape)
{
    QString name = QStringLiteral("bench_reports_%1").arg(shape.rows);
    if (shape.users != 50)
        name += QStringLiteral("_u%1").arg(shape.users);
    if (shape.distinctSites)
        name += QStringLiteral("_distinct_sites");
    return name + QStringLiteral(".mdb");
}

// Rows in time order, as an import writes them; every value derives from the
// row number through a few multiplicative hashes.
void fill(Database& db, const Shape& shape)
{
    const qint64 rows = shape.rows;
    const QString site = shape.distinctSites
                             ? QStringLiteral("'http://site' || i || '.com'")
                             : QStringLiteral("'http://site' || ((h3 % 2000) * (h3 % 2000) / 2000) || '.com'");
    const qint64 days = kFirstDay.daysTo(kLastDay) + 1;
    db.beginTransaction();
    db.execute(QString(QStringLiteral(
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1),"
                           " r AS (SELECT i, (i * 2654435761) % 4294967296 AS h, ? + (i * ? / ?) AS d FROM n),"
                           " s AS (SELECT i, h, d, (h * 48271) % 2147483647 AS h2, (h * 69621) % 2147483647 AS h3, (h "
                           "* 16807) % 2147483647 AS h4 FROM r)"
                           " INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes)"
                           " SELECT strftime('%d/', d * 86400, 'unixepoch')"
                           "        || substr('JanFebMarAprMayJunJulAugSepOctNovDec', strftime('%m', d * 86400, "
                           "'unixepoch') * 3 - 2, 3)"
                           "        || strftime('/%Y:%H:%M:%S', d * 86400 + i % 86400, 'unixepoch'),"
                           "        strftime('%d.%m.%Y', d * 86400, 'unixepoch'), d * 86400,"
                           "        '192.168.0.' || ((h % 50 + CASE WHEN h2 % 7 = 0 THEN h2 % 11 ELSE 0 END) % 60),"
                           "        'user' || (h % %USERS%),"
                           "        %SITE% || '/page' || (h4 % 1000) || '.html',"
                           "        %SITE%,"
                           "        h4 % 50000"
                           " FROM s"))
                   .replace(QLatin1String("%USERS%"), QString::number(shape.users))
                   .replace(QLatin1String("%SITE%"), site),
               {rows, dayStamp(kFirstDay) / 86400, days, rows});
    db.commit();
}

std::unique_ptr<Database> openFilled(const QString& dir, const Shape& shape)
{
    const qint64 rows = shape.rows;
    const QString path = QDir(dir).filePath(fileName(shape));
    auto db = std::make_unique<Database>(path);
    RowSet count = db->select(QStringLiteral("SELECT count(*) AS n FROM http"));
    count.next();
    if (count.number(QStringLiteral("n")) != rows) {
        db->execute(QStringLiteral("DELETE FROM http"));
        QElapsedTimer t;
        t.start();
        fill(*db, shape);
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

// One plain pass of the engine over the period's rows, the yardstick of the summary.
double plainScan(Database& db, QDate start, QDate end)
{
    return seconds([&] {
        RowSet r = db.select(QStringLiteral(
                                 "SELECT count(*) AS n, sum(Sizes) AS s FROM http WHERE UDatka >= ? AND UDatka <= ?"),
                             {dayStamp(start), dayStamp(end)});
        r.next();
    });
}

// The engine's part of the pass: the five columns it reads, read as the pass
// reads them and dropped.
double fiveColumns(Database& db, QDate start, QDate end)
{
    return seconds([&] {
        BulkSelect rows(db,
                        QStringLiteral(
                            "SELECT Users, IPklient, Syte, Datka, Sizes FROM http WHERE UDatka >= ? AND UDatka <= ?"),
                        {dayStamp(start), dayStamp(end)});
        qint64 bytes = 0;
        while (rows.next()) {
            for (int c = 0; c < 5; ++c) {
                const BulkSelect::Value v = rows.value(c);
                bytes += v.text.size() + v.integer;
            }
        }
        if (bytes < 0)
            std::printf("?");
    });
}

// The time of the four sections; prints it with its ratio to the plain scan.
double summary(Database& db, const char* name, QDate start, QDate end, bool withStatements)
{
    ReportRequest r;
    const double list = seconds([&] { r = request(db, start, end); });
    QString body;
    const double s = seconds([&] { body = buildSummaryBodyWith(db, r, WebSummaryPlan::OnePass); });
    const double plain = plainScan(db, start, end);
    std::printf("%-34s user list %6.3f s   four sections %6.3f s   (%lld characters)\n", name, list, s,
                static_cast<long long>(body.size()));
    std::printf("%-34s plain count(*), sum(Sizes) %6.3f s   summary / plain scan %5.2f (target <= 4)\n", "", plain,
                s / plain);
    const double five = fiveColumns(db, start, end);
    std::printf("%-34s the five columns of the pass, read and dropped %6.3f s (%5.2f plain scans)\n", "", five,
                five / plain);
    if (withStatements) {
        QString plain;
        const double p = seconds([&] { plain = buildSummaryBodyWith(db, r, WebSummaryPlan::Statements); }, 1);
        std::printf("%-34s one statement per section %6.3f s, same page: %s\n", "", p, plain == body ? "yes" : "NO");
    }
    return s;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The anonymous resident memory of the process (the heap, without the pages
// of the database file that the engine maps), in kilobytes.
long anonymousKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Samples anonymousKilobytes() every few milliseconds while it lives.
class HeapPeak {
public:
    HeapPeak()
        : m_thread([this] {
            while (!m_stop.load()) {
                m_peak.store(std::max(m_peak.load(), anonymousKilobytes()));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    ~HeapPeak() { stop(); }
    long stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return std::max(m_peak.load(), anonymousKilobytes());
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peak{0};
    std::thread m_thread;
};

// 1M rows, every one a site of its own: the summary keeps a million distinct
// sites and writes a page of a million rows. Run alone, so that the peak
// resident size of the process is the summary's.
int distinctSites(const QString& dir)
{
    auto db = openFilled(dir, Shape{1000000, 50, true});
    ReportRequest r = request(*db, kFirstDay, kLastDay);
    const long before = peakKilobytes();
    const long heapBefore = anonymousKilobytes();
    HeapPeak heap;
    QElapsedTimer t;
    t.start();
    QString body = buildSummaryBodyWith(*db, r, WebSummaryPlan::OnePass);
    const double s = t.nsecsElapsed() / 1e9;
    const long heapPeak = heap.stop();
    const long after = peakKilobytes();
    std::printf("%-34s four sections %6.3f s   (%lld characters, %.1f MB as UTF-16)\n", "1M rows, 1M distinct sites", s,
                static_cast<long long>(body.size()), body.size() * 2 / 1048576.0);
    std::printf("%-34s heap (anonymous resident) %.1f MB before, peak %.1f MB while building (target < 300 MB)\n", "",
                heapBefore / 1024.0, heapPeak / 1024.0);
    std::printf("%-34s peak resident of the process, mapped database pages included: %.1f MB before, %.1f MB after\n",
                "", before / 1024.0, after / 1024.0);
    return 0;
}

void sitePage(Database& db, const QString& site)
{
    ReportRequest r = request(db, kFirstDay, kLastDay);
    r.siteListActive = false;
    QString body;
    const double s = seconds([&] { body = buildDetailBody(db, r, Link{QStringLiteral("6"), site}); });
    std::printf("%-34s page %6.3f s   (%lld rows, %lld characters)\n",
                qPrintable(QStringLiteral("site analysis of ") + site), s,
                static_cast<long long>(body.count(QLatin1String("<tr align=center>")) - 1),
                static_cast<long long>(body.size()));
}

} // namespace

int run(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode.startsWith("-") && mode != "--db" && mode != "--sites") {
        std::fprintf(stderr,
                     "usage: bench_reports [DIR [--all]] | bench_reports --sites [DIR] | bench_reports --db FILE\n");
        return 2;
    }
    if (mode == "--sites")
        return distinctSites(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath());
    if (argc > 2 && QByteArray(argv[1]) == "--db") {
        // An existing database (an imported log): its whole span, both ways.
        Database db(QString::fromLocal8Bit(argv[2]));
        RowSet span = db.select(QStringLiteral("SELECT min(UDatka) AS a, max(UDatka) AS b FROM http"));
        span.next();
        const QDate epoch(1970, 1, 1);
        summary(db, "whole span", epoch.addDays(span.number(QStringLiteral("a")) / 86400),
                epoch.addDays(span.number(QStringLiteral("b")) / 86400), true);
        return 0;
    }
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // The statements take about 20 s over 5M rows; "--all" times them too.
    const bool withStatements = argc > 2 && QByteArray(argv[2]) == "--all";
    double fiftyUsers = 0;
    {
        auto db = openFilled(dir, Shape{1000000});
        fiftyUsers = summary(*db, "1M rows, whole period", kFirstDay, kLastDay, true);
        sitePage(*db, QStringLiteral("http://site0.com"));
    }
    {
        auto db = openFilled(dir, Shape{1000000, 10000});
        const double manyUsers = summary(*db, "1M rows, 10,000 users", kFirstDay, kLastDay, false);
        std::printf("%-34s 10,000 users / 50 users %5.2f (target <= 2)\n", "", manyUsers / fiftyUsers);
    }
    {
        auto db = openFilled(dir, Shape{5000000});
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
