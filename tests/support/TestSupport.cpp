/*
 * Helpers shared by the test programs. They run imports and clears with the resume state kept in a
 * settings file, and they return the message of a thrown Error. They also build log lines and
 * table rows in the formats the import and the reports read, and they write and read scratch
 * files. The insert helpers fill the http and mail tables through Database::execute with
 * positional parameters, and they derive Datka and UDatka from the day. ServerDatabase creates its
 * database in its constructor and drops it in its destructor through adminExecute. A process-wide
 * atomic counter keeps the connection names and database names apart.
 */
#include "support/TestSupport.h"

#include "common/DayStamp.h"
#include "common/Error.h"
#include "settings/Settings.h"
#include "store/Database.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace zarvum::test {

// The stored resume state for this kind is loaded into options, and the callback writes each new
// state back through the same Settings object. The lambda holds settings by reference, so it is
// valid only while runImport runs, and the call must stay inside this function.
ImportSummary importWithSettings(Database& db, const QString& iniPath, ImportOptions options,
                                 const ImportProgress& progress)
{
    Settings settings(iniPath);
    options.stored = settings.resumeState(options.kind);
    options.storeResumeState = [&settings, kind = options.kind](const ResumeState& state) {
        settings.setResumeState(kind, state);
    };
    return runImport(db, options, progress);
}

// The log data is cleared first and only then is the resume state marked cleared. A temporary
// Settings object is enough here, because nothing uses it after the write.
void clearLogWithSettings(Database& db, const QString& iniPath, LogKind kind)
{
    clearLog(db, kind);
    Settings(iniPath).setResumeState(kind, ResumeState::cleared());
}

// Only Error is caught. Any other exception from f passes on to the test framework.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

namespace {

// The C locale supplies the short month name, so the text does not change with the machine's
// language. The day is padded to two digits, so day 5 becomes 05.
QString lineDay(QDate day)
{
    return QStringLiteral("%1/%2/%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().monthName(day.month(), QLocale::ShortFormat))
        .arg(day.year());
}

} // namespace

// The web form joins date and time with a colon, and mailLineTime below joins them with a blank.
QString webLineTime(QDate day)
{
    return lineDay(day) + QLatin1String(":10:00:00");
}

QString mailLineTime(QDate day)
{
    return lineDay(day) + QLatin1String(" 10:00:00");
}

// Datka gets the day as dd.MM.yyyy text and UDatka gets dayStamp of the same day, so both always
// describe one day. The values list follows the column order of the INSERT, and the two must
// change together.
void insertWeb(Database& db, QDate day, const QVariant& ip, const QVariant& user, const QVariant& url,
               const QVariant& site, const QVariant& size, const QVariant& lineTime)
{
    db.execute("INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes) VALUES "
               "(?,?,?,?,?,?,?,?)",
               {lineTime, day.toString("dd.MM.yyyy"), dayStamp(day), ip, user, url, site, size});
}

// Uses the 10:00 line time of the day.
void insertWeb(Database& db, QDate day, const QVariant& ip, const QVariant& user, const QVariant& url,
               const QVariant& site, const QVariant& size)
{
    insertWeb(db, day, ip, user, url, site, size, webLineTime(day));
}

// As with insertWeb, Datka and UDatka come from day, and the values list matches the nine columns
// in order.
void insertMail(Database& db, int tip, QDate day, const QVariant& from, const QVariant& to, const QVariant& size,
                const QVariant& ip, int count, const QVariant& lineTime)
{
    db.execute("INSERT INTO mail (tip, datatimes, Datka, UDatka, FromMail, ToMail, SizeMail, IpComp, Kolvo) VALUES "
               "(?,?,?,?,?,?,?,?,?)",
               {tip, lineTime, day.toString("dd.MM.yyyy"), dayStamp(day), from, to, size, ip, count});
}

void insertMail(Database& db, int tip, QDate day, const QVariant& from, const QVariant& to, const QVariant& size,
                const QVariant& ip, int count)
{
    insertMail(db, tip, day, from, to, size, ip, count, mailLineTime(day));
}

QByteArray numberedLogLines(bool mail, int from, int n)
{
    QByteArray out;
    // Reserves about 110 bytes for each line, roughly the length of one generated line, so that
    // large n does not regrow the array many times.
    out.reserve(qsizetype(n) * 110);
    const QDateTime start(QDate(2026, 10, 1), QTime(0, 0));
    // A fixed English month table is used rather than the locale, so the lines have the same text
    // on every machine.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = from; i < from + n; ++i) {
        // Integer division gives three lines per second: i = 0, 1 and 2 share 00:00:00, and i = 7
        // falls at 00:00:02. A call with from > 0 continues the same clock, so consecutive calls
        // join into one log.
        const QDateTime t = start.addSecs(i / 3);
        const QByteArray date = QByteArray::number(t.date().day()).rightJustified(2, '0') + '/' +
                                kMonths[t.date().month() - 1] + '/' + QByteArray::number(t.date().year());
        const QByteArray time = t.time().toString("hh:mm:ss").toLatin1();
        // The number in u<i> makes each line unique. The web line uses it as the user and also in
        // the URL path.
        const QByteArray who = "u" + QByteArray::number(i);
        if (mail)
            out += "[" + date + " " + time + "] SMTP: from: <" + who +
                   ">, to: <x@y.ru>, size: 100, client-host: 10.0.0.1\r\n";
        else
            out += "10.0.0.1 - " + who + " [" + date + ":" + time + " +0300] \"GET http://intranet/" + who +
                   " HTTP/1.1\" 200 100 0\r\n";
    }
    return out;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    // Creates any missing folders of the path before opening the file, so names such as a/b/c.log
    // work.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed open stops the whole test program through qFatal rather than returning a path to a
    // missing file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

// One counter serves both the admin connection names and the database names. fetchAndAddRelaxed
// gives each caller a different number, even across threads.
QAtomicInteger<int> s_serverDatabases;

// A server counts as configured only when all three variables are set. PGPORT and PGPASSWORD are
// not checked here.
bool serverConfigured()
{
    return qEnvironmentVariableIsSet("PGHOST") && qEnvironmentVariableIsSet("PGUSER") &&
           qEnvironmentVariableIsSet("PGDATABASE");
}

} // namespace

void ServerDatabase::adminExecute(const QString& sql)
{
    // Each call registers a connection under a new name, so it never reuses one that is still
    // registered. removeDatabase below unregisters it again.
    const QString connection = QStringLiteral("zarvum-test-admin-%1").arg(s_serverDatabases.fetchAndAddRelaxed(1));
    {
        // Host, port, user, password and database all come from the PG*
        // variables through libpq.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setDatabaseName(qEnvironmentVariable("PGDATABASE"));
        if (!db.open())
            qFatal("cannot reach the test server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        // The query is finished and the connection closed, and the handle leaves scope at the end
        // of the inner block, all before removeDatabase. Qt warns when a connection is removed
        // while handles to it still exist.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

const char* ServerDatabase::skipReason()
{
    return "no PostgreSQL server: PGHOST, PGUSER and PGDATABASE are not set (scripts/test.sh sets them)";
}

ServerDatabase::ServerDatabase()
{
    // Without the variables, m_name and m_uri stay empty. The destructor and ZARVUM_REQUIRE_SERVER
    // test exactly that.
    if (!serverConfigured())
        return;
    // The process id separates test programs running side by side, and the counter separates
    // objects within one program; for example, pid 4242 and counter 3 give zarvum_test_4242_3.
    m_name = QStringLiteral("zarvum_test_%1_%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(s_serverDatabases.fetchAndAddRelaxed(1));
    // template0 with UTF8 gives an empty database that does not depend on what template1 holds on
    // the server.
    adminExecute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name));
    const QString port = qEnvironmentVariable("PGPORT");
    m_uri = QStringLiteral("postgresql://%1@%2%3/%4")
                .arg(qEnvironmentVariable("PGUSER"), qEnvironmentVariable("PGHOST"),
                     port.isEmpty() ? QString() : QLatin1Char(':') + port, m_name);
}

ServerDatabase::~ServerDatabase()
{
    // An empty name means no database was created. FORCE ends sessions still connected to the
    // database so the drop does not fail on them, and IF EXISTS keeps the drop quiet when the
    // database is already gone.
    if (!m_name.isEmpty())
        adminExecute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

// The rows come in near pairs that differ in one detail: letter case in user and site, NULL
// against empty text in IP, user and site, NULL against 0 in size, and a Datka that is NULL or
// unpadded beside a UDatka that is set. The o'neil rows are exact duplicates with an apostrophe
// and an underscore. Their size of 4000000000 does not fit a 32-bit int, and their UDatka is
// written as feb6 + 86400 rather than through dayStamp.
QList<QVariantList> oddWebRows()
{
    const qint64 jan5 = dayStamp(QDate(2007, 1, 5));
    const qint64 feb6 = dayStamp(QDate(2007, 2, 6));
    return {
        {"05.01.2007", jan5, "10.0.0.1", "alice", "http://a.com", 100},
        {"05.01.2007", jan5, "10.0.0.1", "Alice", "http://A.com", 100},
        {"05.01.2007", jan5, QVariant(), "bob", QVariant(), 300},
        {"05.01.2007", jan5, "", "bob", "", 50},
        {"06.02.2007", feb6, "10.0.0.2", "bob", "http://ads.com/", 200},
        {"06.02.2007", feb6, "10.0.0.2", "борис", "http://пример.рф", 100},
        {"06.02.2007", feb6, "10.0.0.2", "Борис", "http://ПРИМЕР.рф", 100},
        {QVariant(), feb6, "10.0.0.3", "carol", "http://c.com", 70},
        {"6.2.2007", feb6, "10.0.0.3", "carol", "http://c.com", 30},
        {"06.02.2007", feb6, "10.0.0.3", QVariant(), "http://c.com", 999},
        {"06.02.2007", feb6, "10.0.0.3", "", "http://c.com", 5},
        {"06.02.2007", feb6, "10.0.0.4", "dave", "http://d.com", QVariant()},
        {"06.02.2007", feb6, "10.0.0.4", "dave", "http://d.com", 0},
        {"07.02.2007", feb6 + 86400, "10.0.0.4", "o'neil", "http://a_b.com", 4000000000LL},
        {"07.02.2007", feb6 + 86400, "10.0.0.4", "o'neil", "http://a_b.com", 4000000000LL},
        {"01.03.2007", dayStamp(QDate(2007, 3, 1)), "10.0.0.1", "alice", "http://late.com", 12345},
    };
}

void insertWebRow(Database& db, const QVariantList& row)
{
    // The six placeholders bind in list order to Datka, UDatka, IPklient, Users, Syte and Sizes,
    // while datatimes and Url are fixed to empty text. Each row must therefore hold exactly six
    // values in that order.
    db.execute("INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes) VALUES "
               "('',?,?,?,?,'',?,?)",
               row);
}

} // namespace zarvum::test
