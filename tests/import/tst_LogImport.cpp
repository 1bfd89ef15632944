/*
 * Runs the log import end to end and checks what it leaves behind. Each test writes an HTTP or
 * mail log into a temporary folder and imports it through Fixture, which wraps
 * test::importWithSettings with a settings file and a database in that folder. It then checks the
 * stored rows, the imported_ranges ledger, the settings keys and the summary or error texts. The
 * helper lines carry their user (HTTP) or sender (mail) as their name, so stored() and users()
 * compare sorted name lists. Most tests import once, change the file, the folder or the settings,
 * and import again, so the resume rules are checked across calls.
 */
#include "import/LogImport.h"

#include "common/Error.h"
#include "common/SafeFile.h"
#include "common/ValueMessages.h"
#include "settings/IniFile.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace zarvum;

// Registering both enums as metatypes lets QTest data columns hold them and QFETCH read them back.
Q_DECLARE_METATYPE(zarvum::LogKind)
Q_DECLARE_METATYPE(zarvum::ResumeMethod)

namespace {

// One line of either log for user `user` at 12:00:<second> of the given day.
// The user (HTTP) or sender (mail) tells which line a stored row came from.
QByteArray logLine(LogKind kind, const QByteArray& user, int second, int day = 18)
{
    // Day and second are padded to two digits, so day 5 becomes "05" and second 7 becomes "07", as
    // the log's dd/Mon/yyyy and hh:mm:ss fields need.
    const QByteArray dd = QByteArray::number(day).rightJustified(2, '0');
    const QByteArray ss = QByteArray::number(second).rightJustified(2, '0');
    if (kind == LogKind::Web)
        return "192.168.0.15 - " + user + " [" + dd + "/Apr/2006:12:00:" + ss + " +0400] \"GET http://intranet/" +
               user + " HTTP/1.1\" 200 100 0\n";
    return "[" + dd + "/Apr/2006 12:00:" + ss + "] SMTP: from: <" + user +
           ">, to: <x@y.ru>, size: 100, client-host: 10.0.0.1\n";
}

// Lines u<from> .. u<to>, user i written at second i.
QByteArray lines(LogKind kind, int from, int to)
{
    // Builds the whole text of a log, for example lines(Web, 1, 3) for a log whose users are u1,
    // u2 and u3.
    QByteArray out;
    // The range is inclusive, and from > to yields an empty array. The number is also the second,
    // so the tests keep it between 0 and 33 and every line gets a valid time.
    for (int i = from; i <= to; ++i)
        out += logLine(kind, "u" + QByteArray::number(i), i);
    return out;
}

// The date-time text of the line logLine() writes at 12:00:<second>.
QString stampOf(LogKind kind, int second)
{
    // HTTP separates date and time with ':', mail with a space. So stampOf(Web, 7) is
    // "18/Apr/2006:12:00:07" and stampOf(Mail, 7) is "18/Apr/2006 12:00:07". The day is fixed at
    // 18, which is logLine's default.
    const QString separator = kind == LogKind::Web ? QStringLiteral(":") : QStringLiteral(" ");
    return QStringLiteral("18/Apr/2006") + separator + QStringLiteral("12:00:%1").arg(second, 2, 10, QLatin1Char('0'));
}

// Column that holds the user of an HTTP row or the sender of a mail row. stored() reads it.
QString who(LogKind kind)
{
    return kind == LogKind::Web ? QStringLiteral("Users") : QStringLiteral("FromMail");
}
// Name of the table that receives the rows. ledgerRows also uses it as the log_kind value of the
// ledger.
QString table(LogKind kind)
{
    return kind == LogKind::Web ? QStringLiteral("http") : QStringLiteral("mail");
}
// Settings key of the old block position. Appending "Offset" gives the key of the byte offset.
QString keyPrefix(LogKind kind)
{
    return kind == LogKind::Web ? QStringLiteral("EndHttp") : QStringLiteral("EndMail");
}
// Settings key that mirrors the date-time of the last stored line.
QString timeKey(LogKind kind)
{
    return kind == LogKind::Web ? QStringLiteral("EndTimeHttp") : QStringLiteral("EndTimeMail");
}

// One isolated world per test: a fresh temporary folder holding the settings file, the log and the
// database. dir is declared first so it exists before the paths and the database built from it are
// initialised.
struct Fixture {
    QTemporaryDir dir;
    QString iniPath = dir.filePath("kerio.ini");
    QString logPath = dir.filePath("server.log");
    Database db{dir.filePath("zedezi.mdb")};

    // The tests treat each call as the log's whole new content. Writing lines(1, 5) after lines(1,
    // 3) therefore stands for a grown file.
    void writeLog(const QByteArray& bytes) { test::writeFile(dir, "server.log", bytes); }

    // Answer No stands for No confirmed by the second question.
    ImportSummary import(LogKind kind, ResumeMethod method, bool resume, const ImportProgress& progress = {},
                         const std::function<void()>& afterCommit = {})
    {
        // Options name the log kind, the file, the resume method and the Yes/No answer. Progress
        // and the afterCommit hook pass through unchanged.
        ImportOptions o;
        o.kind = kind;
        o.path = logPath;
        o.method = method;
        o.resume = resume;
        // A No answer always goes in with its confirmation set, so resume == false means a
        // deliberate second copy. secondCopyNeedsConsent shows that No without `again` throws.
        o.again = !resume;
        o.afterCommit = afterCommit;
        return test::importWithSettings(db, iniPath, o, progress);
    }

    // Counts the ledger rows for one log kind. count(*) yields one row; -1 would show that the
    // query gave none.
    qint64 ledgerRows(LogKind kind)
    {
        RowSet rows = db.select(QStringLiteral("SELECT count(*) AS n FROM imported_ranges WHERE log_kind = ?"),
                                {table(kind)});
        return rows.next() ? rows.number("n") : -1;
    }

    // The users (senders) of all stored rows, sorted.
    QStringList stored(LogKind kind)
    {
        QStringList out;
        // Table and column names cannot be bound parameters, so they are spliced in with arg().
        // Only fixed names from who() and table() ever reach here.
        RowSet rows = db.select(QStringLiteral("SELECT %1 AS who FROM %2").arg(who(kind), table(kind)));
        while (rows.next())
            out.append(rows.text("who"));
        // Sorting makes the comparison ignore insertion order. users() sorts the same way, as
        // strings.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Reads a key of the [setup] section; tests expect an empty string when the key is unset or
    // cleared.
    QString key(const QString& name) { return ReadIniString(iniPath, "setup", name); }
};

// An HTTP line of user `user` at the date-time and zone given as the log writes them.
QByteArray webLine(const QByteArray& user, const QByteArray& stamp)
{
    // Unlike logLine, the caller gives the whole stamp with its zone. The summer-time rows need
    // that to write the same clock time under two offsets.
    return "10.0.0.1 - " + user + " [" + stamp + "] \"GET http://intranet/" + user + " HTTP/1.1\" 200 100 0\n";
}

// A byte 26 inside a field that is not the user (the address of an HTTP
// line, the recipient of a mail line).
QByteArray withCtrlZ(LogKind kind, QByteArray line)
{
    // line is taken by value, so replace() changes only the copy that is returned.
    if (kind == LogKind::Web)
        return line.replace("intranet/", "intra\x1anet/");
    return line.replace("<x@y.ru>", "<x\x1a@y.ru>");
}

// Turns numbers into the names lines() writes, sorted as strings. For example, {1, 2, 11} becomes
// u1, u11, u2, the order stored() produces.
QStringList users(std::initializer_list<int> numbers)
{
    QStringList out;
    for (int n : numbers)
        out.append(QStringLiteral("u%1").arg(n));
    std::sort(out.begin(), out.end());
    return out;
}

// Data rows of a test that must hold for each log and each resume method.
void bothLogsBothMethods()
{
    // Four rows: each log kind crossed with each resume method. The tests that share these rows
    // read both columns with QFETCH.
    QTest::addColumn<LogKind>("kind");
    QTest::addColumn<ResumeMethod>("method");
    QTest::newRow("http offset") << LogKind::Web << ResumeMethod::Offset;
    QTest::newRow("http time") << LogKind::Web << ResumeMethod::Time;
    QTest::newRow("mail offset") << LogKind::Mail << ResumeMethod::Offset;
    QTest::newRow("mail time") << LogKind::Mail << ResumeMethod::Time;
}

} // namespace

// Each private slot is a QTest case. A slot named X_data fills the rows that the slot X runs once
// per row.
class TstLogImport : public QObject {
    Q_OBJECT
private slots:
    void workedExamples_data()
    {
        QTest::addColumn<LogKind>("kind");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("row");

        // Columns are datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes. The stamp loses
        // its zone, and the date is also written dd.mm.yyyy. UDatka 1145318400 is 13256 × 86400, a
        // whole number of days, so the time of day is dropped. Syte keeps only the scheme and host
        // of the URL.
        QTest::newRow("http") << LogKind::Web
                              << QByteArray("192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET "
                                            "http://intranet/news/today.html HTTP/1.1\" 200 5120 0\n")
                              << QStringList{"18/Apr/2006:12:34:56", "18.04.2006", "1145318400",
                                             "192.168.0.15",         "user1",      "http://intranet/news/today.html",
                                             "http://intranet",      "5120"};
        // Mail columns run tip, stamp, date, day, sender, recipient, size, host, count. An SMTP
        // line gives tip 2 and keeps its client-host.
        QTest::newRow("smtp")
            << LogKind::Mail
            << QByteArray(
                   "[18/Apr/2006 12:34:56] SMTP: from: <user1>, to: <user2>, size: 2048, client-host: 192.168.0.20\n")
            << QStringList{"2",    "18/Apr/2006 12:34:56", "18.04.2006", "1145318400", "user1", "user2",
                           "2048", "192.168.0.20",         "1"};
        // A POP3 line gives tip 1, and its client-host is not stored: IpComp stays empty.
        QTest::newRow("pop3")
            << LogKind::Mail
            << QByteArray(
                   "[18/Apr/2006 12:34:56] POP3: from: <user1>, to: <user2>, size: 2048, client-host: 192.168.0.20\n")
            << QStringList{"1", "18/Apr/2006 12:34:56", "18.04.2006", "1145318400", "user1", "user2", "2048", "", "1"};
        // A CONNECT target has no scheme, so Url and Syte both keep "o'k.ru:443" as it stands. The
        // line ends in CR LF, and the size needs more than 32 bits.
        QTest::newRow("http windows-1251 user and quotes")
            << LogKind::Web
            << QByteArray("10.0.0.7 - \xc8\xe2\xe0\xed [01/Jan/2007:00:00:01 +0300] \"CONNECT o'k.ru:443 HTTP/1.0\" "
                          "200 3221225472 0\r\n")
            << QStringList{"01/Jan/2007:00:00:01", "01.01.2007", "1167609600", "10.0.0.7", "Иван",
                           "o'k.ru:443",           "o'k.ru:443", "3221225472"};
        // The same name as the row above, written in UTF-8 bytes, must give the same stored text.
        // The "HTTP/2" version is accepted too.
        QTest::newRow("http utf-8 user")
            << LogKind::Web
            << QByteArray("10.0.0.7 - \xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd [31/Dec/2006:23:59:59 +0300] \"GET http://a.ru "
                          "HTTP/2\" 200 1 0\n")
            << QStringList{"31/Dec/2006:23:59:59", "31.12.2006",  "1167523200", "10.0.0.7", "Иван",
                           "http://a.ru",          "http://a.ru", "1"};
        // Each field decides its encoding: a Windows-1251 byte in the address leaves the UTF-8 user name whole.
        QTest::newRow("http utf-8 user, windows-1251 address")
            << LogKind::Web
            << QByteArray("10.0.0.7 - \xd0\x9f\xd1\x91\xd1\x82\xd1\x80 [31/Dec/2006:23:59:59 +0300] \"GET "
                          "http://a.ru/\xff HTTP/1.1\" 200 1 0\n")
            << QStringList{"31/Dec/2006:23:59:59", "31.12.2006",  "1167523200", "10.0.0.7", "Пётр",
                           "http://a.ru/я",        "http://a.ru", "1"};
        // The newer "Sender-Host" field fills IpComp as client-host does. The trailing "SSL: yes"
        // is ignored, and the apostrophes in both addresses are kept.
        QTest::newRow("mail windows-1251 sender, quote kept")
            << LogKind::Mail
            << QByteArray("[05/May/2006 08:00:00] SMTP: from: <\xef\xe5\xf2\xf0'\xee\xe2@x.ru>, to: <a'b@y.ru>, size: "
                          "10, Sender-Host: 127.0.0.1, SSL: yes\n")
            << QStringList{"2",
                           "05/May/2006 08:00:00",
                           "05.05.2006",
                           "1146787200",
                           "петр'ов@x.ru",
                           "a'b@y.ru",
                           "10",
                           "127.0.0.1",
                           "1"};
    }
    // Imports a single line with a confirmed No and reads the row back column by column. The final
    // next() check makes sure exactly one row was written.
    void workedExamples()
    {
        QFETCH(LogKind, kind);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, row);
        Fixture f;
        f.writeLog(line);
        const ImportSummary s = f.import(kind, ResumeMethod::Time, false);
        QCOMPARE(s.stored, 1);
        QCOMPARE(s.skipped, 0);
        // The column lists follow the order of the expected QStringList in the data rows.
        const QString columns = kind == LogKind::Web
                                    ? QStringLiteral("datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes")
                                    : QStringLiteral(
                                          "tip,datatimes,Datka,UDatka,FromMail,ToMail,SizeMail,IpComp,Kolvo");
        RowSet rows = f.db.select(QStringLiteral("SELECT %1 FROM %2").arg(columns, table(kind)));
        QVERIFY(rows.next());
        QStringList got;
        // The same list, split at commas, names the columns to read. got is thus in the order of
        // row.
        for (const QString& c : columns.split(','))
            got.append(rows.text(c));
        QCOMPARE(got, row);
        QVERIFY(!rows.next());
    }

    void sizesAreNumbers()
    {
        // Sizes and day stamps are stored as numbers, so sums and period
        // comparisons are numeric and 64-bit.
        Fixture f;
        // Two lines of 3221225472 bytes each. Their sum, 6442450944, only fits if the column is
        // summed as a 64-bit number.
        f.writeLog(logLine(LogKind::Web, "a", 1).replace(" 200 100 ", " 200 3221225472 ") +
                   logLine(LogKind::Web, "a", 2).replace(" 200 100 ", " 200 3221225472 "));
        f.import(LogKind::Web, ResumeMethod::Time, false);
        RowSet rows = f.db.select("SELECT Sum(Sizes) AS s, typeof(UDatka) AS t FROM http WHERE UDatka > ?",
                                  {"1145000000"});
        QVERIFY(rows.next());
        // 2 × 3221225472 = 6442450944.
        QCOMPARE(rows.number("s"), qint64(6442450944));
        QCOMPARE(rows.text("t"), QStringLiteral("integer"));
    }

    void readingModel_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<qint64>("skipped");

        // Two reference lines, users a and b, at seconds 1 and 2. The rows below splice line ends,
        // CR and byte 26 into them.
        const QByteArray a = logLine(LogKind::Web, "a", 1);
        const QByteArray b = logLine(LogKind::Web, "b", 2);
        // CR LF line ends are read like LF; the expectation is two rows of a and no skipped line.
        QByteArray crlf = a;
        crlf.replace("\n", "\r\n");
        QByteArray loneCr = b;
        // A CR that ends no line stays inside it. The stored user "b2" shows that the CR itself is
        // dropped and that the line goes on.
        loneCr.replace(" - b [", " - b\r2 [");
        QTest::newRow("cr lf") << (crlf + crlf) << QStringList{"a", "a"} << qint64(0);
        QTest::newRow("lone cr inside a line") << loneCr << QStringList{"b2"} << qint64(0);
        // Anyone can have byte 26 logged inside an address: it ends nothing.
        QTest::newRow("ctrl-z inside an address is stored")
            << (a + withCtrlZ(LogKind::Web, b) + a) << QStringList{"a", "a", "b"} << qint64(0);
        // The line that begins with byte 26 still yields user b. Only "garbage" is counted as
        // skipped.
        QTest::newRow("line starting with ctrl-z is an ordinary line")
            << (a + "\x1a" + b + "garbage\n" + a) << QStringList{"a", "a", "b"} << qint64(1);
        // b loses its LF, and byte 26 followed by LF closes it instead; b is stored and nothing is
        // skipped.
        QTest::newRow("line cut by the end mark is whole")
            << (a + b.chopped(1) + "\x1a\n") << QStringList{"a", "b"} << qint64(0);
        // The last line without LF is not stored yet and not counted as skipped.
        QTest::newRow("unfinished last line waits") << (a + b.chopped(1)) << QStringList{"a"} << qint64(0);
        // An empty line and a non-log line are each counted as skipped: 2.
        QTest::newRow("empty and garbage lines") << (a + "\n" + "hello\n" + b) << QStringList{"a", "b"} << qint64(2);
    }
    // Runs with the offset method and a confirmed No, then checks the sorted users and the skipped
    // count of the row.
    void readingModel()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, users);
        QFETCH(qint64, skipped);
        Fixture f;
        f.writeLog(bytes);
        const ImportSummary s = f.import(LogKind::Web, ResumeMethod::Offset, false);
        QCOMPARE(f.stored(LogKind::Web), users);
        QCOMPARE(s.skipped, skipped);
    }

    void resume_data()
    {
        QTest::addColumn<LogKind>("kind");
        QTest::addColumn<ResumeMethod>("method");
        QTest::addColumn<QByteArray>("first");     // the file at a first import answered No; none when null
        QTest::addColumn<QStringList>("keys");     // settings written before the second import
        QTest::addColumn<QByteArray>("second");    // the file at the second import
        QTest::addColumn<bool>("resume");          // the answer at the second import (No confirmed)
        QTest::addColumn<QStringList>("expected"); // every stored row after both imports

        for (const LogKind kind : {LogKind::Web, LogKind::Mail}) {
            for (const ResumeMethod method : {ResumeMethod::Offset, ResumeMethod::Time}) {
                // Prefix of each row name, for example "http offset: ", so the 64 rows of the
                // loops keep distinct names.
                const QString k = QStringLiteral("%1 %2: ").arg(kind == LogKind::Web ? "http" : "mail",
                                                                method == ResumeMethod::Offset ? "offset" : "time");
                const QString pos = keyPrefix(kind);
                const QString offset = pos + QStringLiteral("Offset");
                const QString time = timeKey(kind);
                // L(a, b) writes the lines for users u<a>..u<b> of the kind in hand.
                auto L = [kind](int from, int to) { return lines(kind, from, to); };
                // newRow returns a reference. The lambda hands back its address so the rows below
                // can be streamed as *row(...) << ...
                auto row = [&](const char* name) { return &QTest::newRow(qPrintable(k + name)); };
                auto at = [kind](const char* user, int second) { return logLine(kind, user, second); };
                // A null array. resume() skips the first import for it, which models a fresh
                // database.
                const QByteArray none;
                // Reading the rows: "grown file" stores u1..u3 first and then takes only u4 and
                // u5. "same-second lines, some stored" has a, b and c at 12:00:05 in the database,
                // so of five lines at that second only e and f are new. "rotated shorter file"
                // reads L(6, 6) whole because it does not begin with what was read before.
                const auto m = method;

                *row("yes, grown file") << kind << m << L(1, 3) << QStringList{} << L(1, 5) << true
                                        << users({1, 2, 3, 4, 5});
                *row("yes, unchanged file")
                    << kind << m << L(1, 3) << QStringList{} << L(1, 3) << true << users({1, 2, 3});
                *row("yes, unfinished last line waits")
                    << kind << m << L(1, 3).chopped(1) << QStringList{} << L(1, 4) << true << users({1, 2, 3, 4});
                *row("yes, fresh database")
                    << kind << m << none << QStringList{} << L(1, 3) << true << users({1, 2, 3});
                // Another head: a rotated or another file, read from its start
                // whether it is shorter or longer than what was read before.
                *row("yes, rotated shorter file")
                    << kind << m << L(1, 5) << QStringList{} << L(6, 6) << true << users({1, 2, 3, 4, 5, 6});
                *row("yes, rotated file grown past the old end")
                    << kind << m << L(1, 3) << QStringList{} << L(11, 18) << true
                    << users({1, 2, 3, 11, 12, 13, 14, 15, 16, 17, 18});
                *row("yes, rotated file with earlier lines")
                    << kind << m << L(1, 3) << QStringList{} << (L(0, 0) + L(4, 5)) << true
                    << users({0, 1, 2, 3, 4, 5});
                // The ledger, not the settings file, says where the import stopped.
                *row("yes, keys without rows are ignored")
                    << kind << m << none << QStringList{pos + "=1", offset + "=200", time + "=" + stampOf(kind, 2)}
                    << L(1, 3) << true << users({1, 2, 3});
                *row("yes, keys cleared by hand")
                    << kind << m << L(1, 3) << QStringList{offset + "=", pos + "=0", time + "="} << L(1, 4) << true
                    << users({1, 2, 3, 4});
                *row("yes, damaged offset") << kind << m << L(1, 3) << QStringList{offset + "=-5", pos + "=12x"}
                                            << L(1, 4) << true << users({1, 2, 3, 4});
                *row("yes, stamp key of another line")
                    << kind << m << L(1, 3) << QStringList{time + "=" + stampOf(kind, 1)} << L(1, 4) << true
                    << users({1, 2, 3, 4});
                // Lines of one second: only those beyond the stored count are new.
                *row("yes, same-second tail")
                    << kind << m << (at("a", 5) + at("b", 5)) << QStringList{}
                    << (at("a", 5) + at("b", 5) + at("c", 5) + at("d", 6)) << true << QStringList{"a", "b", "c", "d"};
                *row("yes, same-second lines, some stored")
                    << kind << m << (at("a", 5) + at("b", 5) + at("c", 5)) << QStringList{}
                    << (at("a", 5) + at("b", 5) + at("c", 5) + at("e", 5) + at("f", 5)) << true
                    << QStringList{"a", "b", "c", "e", "f"};
                // Byte 26 inside a line is an ordinary byte; at the end it is the old end mark.
                *row("yes, byte 26 inside a line")
                    << kind << m << (L(1, 1) + withCtrlZ(kind, at("u2", 2))) << QStringList{}
                    << (L(1, 1) + withCtrlZ(kind, at("u2", 2)) + L(3, 4)) << true << users({1, 2, 3, 4});
                *row("yes, byte 26 at the end") << kind << m << (L(1, 2) + "\x1a") << QStringList{}
                                                << (L(1, 2) + "\x1a\r\n\x1a") << true << users({1, 2});
                // No, confirmed: a second copy of every line, on purpose.
                *row("no, confirmed") << kind << m << L(1, 3) << QStringList{} << L(1, 4) << false
                                      << users({1, 1, 2, 2, 3, 3, 4});
                *row("no, fresh database") << kind << m << none << QStringList{} << L(1, 1) << false << users({1});
            }
        }
        // The repeated hour at the end of summer time: 02:10 +0300 comes after
        // 02:50 +0400; both copies of the hour are stored once.
        const QByteArray summer = webLine("s1", "25/Oct/2026:02:30:00 +0400") +
                                  webLine("s2", "25/Oct/2026:02:50:00 +0400");
        // The same clock times again with the +0300 offset, which follow the +0400 lines in real
        // time.
        const QByteArray winter = webLine("w1", "25/Oct/2026:02:10:00 +0300") +
                                  webLine("w2", "25/Oct/2026:02:30:00 +0300");
        // The same two summer-time rows for both methods, HTTP only.
        for (const ResumeMethod method : {ResumeMethod::Offset, ResumeMethod::Time}) {
            QTest::newRow(method == ResumeMethod::Offset ? "http offset: summer-time hour"
                                                         : "http time: summer-time hour")
                << LogKind::Web << method << summer << QStringList{} << (summer + winter) << true
                << QStringList{"s1", "s2", "w1", "w2"};
            // The first import stops after w1, so the resume point lies inside the repeated hour.
            // w2 shares its clock time 02:30 with s1, and each must still be stored once.
            QTest::newRow(method == ResumeMethod::Offset ? "http offset: summer-time hour, cut inside it"
                                                         : "http time: summer-time hour, cut inside it")
                << LogKind::Web << method << (summer + winter.left(winter.indexOf('\n') + 1)) << QStringList{}
                << (summer + winter) << true << QStringList{"s1", "s2", "w1", "w2"};
        }
    }
    // Optional first import, optional settings edits, then the second import. The final check is
    // against the full expected list of names.
    void resume()
    {
        QFETCH(LogKind, kind);
        QFETCH(ResumeMethod, method);
        QFETCH(QByteArray, first);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, second);
        QFETCH(bool, resume);
        QFETCH(QStringList, expected);

        Fixture f;
        // A null first skips the first import altogether; see the none rows.
        if (!first.isNull()) {
            f.writeLog(first);
            // The first import is a confirmed No. On an empty database that simply stores every
            // whole line.
            f.import(kind, method, false);
        }
        // Each "key=value" is split at its first '='. "EndHttpOffset=" thus writes an empty value,
        // and a stamp keeps its ':' characters.
        for (const QString& kv : keys)
            WriteIniString(f.iniPath, "setup", kv.section('=', 0, 0), kv.section('=', 1));
        f.writeLog(second);
        f.import(kind, method, resume);
        QCOMPARE(f.stored(kind), expected);
        // A further resumed import of the same file adds nothing, by either method.
        f.import(kind, ResumeMethod::Offset, true);
        f.import(kind, ResumeMethod::Time, true);
        QCOMPARE(f.stored(kind), expected);
    }

    // The same four kind and method rows as bothLogsBothMethods.
    void rotatedPredecessorBesideTheLog_data() { bothLogsBothMethods(); }
    void rotatedPredecessorBesideTheLog()
    {
        QFETCH(LogKind, kind);
        QFETCH(ResumeMethod, method);
        Fixture f;
        // Same folder, other name: it must not be taken for the renamed log.
        test::writeFile(f.dir, "other.log", lines(kind, 21, 29)); // a file of the folder that is no predecessor
        f.writeLog(lines(kind, 1, 3));
        f.import(kind, method, true);
        // The server writes two more lines, then renames the log and starts a new one.
        f.writeLog(lines(kind, 1, 5));
        // server.log now holds u1..u5 under the name server.log.1; u1..u3 were imported, u4 and u5
        // were not.
        QVERIFY(QFile::rename(f.logPath, f.dir.filePath("server.log.1")));
        f.writeLog(lines(kind, 6, 7));
        const ImportSummary s = f.import(kind, method, true);
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6, 7}));
        // 4 = u4 and u5 from the renamed file plus u6 and u7 from the new log. stored counts both
        // files.
        QCOMPARE(s.stored, 4);
        // The renamed file is reported by its absolute path.
        QCOMPARE(s.predecessorPath, QFileInfo(f.dir.filePath("server.log.1")).absoluteFilePath());
        // Of the 4 rows, the 2 from the renamed file are counted apart.
        QCOMPARE(s.predecessorStored, 2);
        QVERIFY2(importSummaryMessage(s).contains(QStringLiteral("сначала дочитан прежний файл")),
                 qPrintable(importSummaryMessage(s)));
        QVERIFY(!s.predecessorMissing);
        // Nothing is read twice afterwards.
        const ImportSummary again = f.import(kind, method, true);
        QCOMPARE(again.stored, 0);
        QVERIFY(again.predecessorPath.isEmpty());
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6, 7}));
    }

    // A last line without its line end waits for the next import, and the
    // message says so (a log that is written no more would otherwise never
    // have it stored); once the line ends it is stored, once. A log renamed
    // away is written no more: its last line is stored as it stands.
    void lastLineWithoutLineEnd_data() { bothLogsBothMethods(); }
    // Three stages: a short last line waits, then the same line once it ends, then a short line in
    // a log that is renamed away.
    void lastLineWithoutLineEnd()
    {
        QFETCH(LogKind, kind);
        QFETCH(ResumeMethod, method);
        // The number 3 in the message is the line number of the unfinished u3.
        const QString waits = QStringLiteral("Последняя строка (3) не закончена переводом строки");
        Fixture f;
        // chopped(1) drops the final LF, leaving u3 without its line end.
        f.writeLog(lines(kind, 1, 3).chopped(1));
        const ImportSummary first = f.import(kind, method, true);
        QCOMPARE(f.stored(kind), users({1, 2}));
        // The summary carries the number of the waiting line; 0 later means none.
        QCOMPARE(first.unfinishedLine, 3);
        QVERIFY2(importSummaryMessage(first).contains(waits), qPrintable(importSummaryMessage(first)));

        f.writeLog(lines(kind, 1, 3));
        const ImportSummary finished = f.import(kind, method, true);
        QCOMPARE(f.stored(kind), users({1, 2, 3}));
        QCOMPARE(finished.unfinishedLine, 0);
        QVERIFY(!importSummaryMessage(finished).contains(QStringLiteral("не закончена")));

        // The server writes a line without its end, renames the log and
        // starts a new one.
        f.writeLog(lines(kind, 1, 4).chopped(1));
        QVERIFY(QFile::rename(f.logPath, f.dir.filePath("server.log.1")));
        f.writeLog(lines(kind, 5, 6));
        const ImportSummary rotated = f.import(kind, method, true);
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6}));
        QCOMPARE(rotated.predecessorStored, 1);
        QCOMPARE(rotated.unfinishedLine, 0);
        // A further import finds nothing new in either file.
        QCOMPARE(f.import(kind, method, true).stored, 0);
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6}));
    }

    // The log replaced by a new file while the one imported before is gone
    // from the folder: the new file is read, and the user is told that what
    // was written to the old one since may be missing.
    void replacedLogWithoutItsPredecessor_data() { bothLogsBothMethods(); }
    // First import, then a plain rename with nothing added, then the newly imported file is
    // deleted and replaced.
    void replacedLogWithoutItsPredecessor()
    {
        QFETCH(LogKind, kind);
        QFETCH(ResumeMethod, method);
        Fixture f;
        f.writeLog(lines(kind, 1, 3));
        f.import(kind, method, true);
        // Renamed with nothing written since: beside the log, nothing missing.
        QVERIFY(QFile::rename(f.logPath, f.dir.filePath("server.log.1")));
        f.writeLog(lines(kind, 4, 5));
        // This import reads u4 and u5 from the new server.log and finds its predecessor beside it.
        QVERIFY(!f.import(kind, method, true).predecessorMissing);
        // The file imported last (u4, u5) is deleted. server.log.1 is still there but is an older
        // file, not its predecessor.
        QVERIFY(QFile::remove(f.logPath));
        f.writeLog(lines(kind, 6, 7));
        const ImportSummary s = f.import(kind, method, true);
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6, 7}));
        QVERIFY(s.predecessorMissing);
        QVERIFY2(importSummaryMessage(s).contains(QStringLiteral("прежний файл рядом с ним не найден")),
                 qPrintable(importSummaryMessage(s)));
        // Once the new file is known, its next import says nothing of it.
        QVERIFY(!f.import(kind, method, true).predecessorMissing);
    }

    // The log renamed twice between two imports: the file it was renamed to
    // first is new to the database and is read whole, after the tail of the
    // one imported before; copies of files read, files of other names and
    // files older than the last import are left alone.
    void renamedMoreThanOnceBetweenImports_data() { bothLogsBothMethods(); }
    void renamedMoreThanOnceBetweenImports()
    {
        QFETCH(LogKind, kind);
        QFETCH(ResumeMethod, method);
        Fixture f;
        // A file named like a rotated log but older than any import. Its lines u21..u29 must not
        // be stored.
        test::writeFile(f.dir, "server.log.old", lines(kind, 21, 29));
        {
            // setFileTime needs an open file, so it is opened for append without writing. The
            // block closes it before the import.
            QFile old(f.dir.filePath("server.log.old"));
            QVERIFY(old.open(QIODevice::Append));
            QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
        }
        f.writeLog(lines(kind, 1, 3));
        f.import(kind, method, true);

        // The imported log grows to u5 and is renamed to server.log.2. Then server.log.1 appears
        // with u6..u8 and a new server.log with u9 and u10.
        f.writeLog(lines(kind, 1, 5));
        QVERIFY(QFile::rename(f.logPath, f.dir.filePath("server.log.2")));
        test::writeFile(f.dir, "server.log.1", lines(kind, 6, 8));
        // A .bak copy of server.log.1, another name and a copy of the new log. None of them may
        // add rows.
        test::writeFile(f.dir, "server.log.1.bak", lines(kind, 6, 8));
        test::writeFile(f.dir, "other.log", lines(kind, 31, 33));
        f.writeLog(lines(kind, 9, 10));
        test::writeFile(f.dir, "server-copy.log", lines(kind, 9, 10));
        // One progress runs over the files read: the window paints, and can
        // stop the import, while the renamed files are read too.
        const qint64 total = QFileInfo(f.dir.filePath("server.log.2")).size() +
                             QFileInfo(f.dir.filePath("server.log.1")).size() + QFileInfo(f.logPath).size();
        QList<qint64> seen;
        // The callback checks that every call reports the same combined total. It records the
        // running count for the sortedness and last-value checks.
        const ImportSummary s = f.import(kind, method, true, [&](qint64 done, qint64 of) {
            QCOMPARE(of, total);
            seen.append(done);
        });
        QVERIFY(seen.size() >= 3);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.last(), total);
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // 7 = u4 and u5 from server.log.2, u6..u8 from server.log.1, and u9 and u10 from the new
        // log.
        QCOMPARE(s.stored, 7);
        QCOMPARE(s.predecessorStored, 2);
        QCOMPARE(s.renamedBetween.size(), 1);
        // The check compares the first 12 characters of the file name, so it passes whether
        // server.log.1 or its .bak copy is the name reported.
        QCOMPARE(QFileInfo(s.renamedBetween.first().first).fileName().left(12), QStringLiteral("server.log.1"));
        // The file renamed in between gave its 3 rows, u6..u8.
        QCOMPARE(s.renamedBetween.first().second, 3);
        QVERIFY2(importSummaryMessage(s).contains(
                     QStringLiteral("переименовывался после прошлой загрузки не один раз")),
                 qPrintable(importSummaryMessage(s)));

        // All three files are now known, so a repeated import reports no renames and stores
        // nothing.
        const ImportSummary again = f.import(kind, method, true);
        QCOMPARE(again.stored, 0);
        QVERIFY(again.renamedBetween.isEmpty());
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }

    // A stop asked for at any point before the commit leaves the rows, the
    // ledger and the settings file as they were; the next import takes over.
    void stopRollsBack_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while the file is read") << "reading";
        QTest::newRow("after its last line") << "end";
        QTest::newRow("in the tail of a rotated log") << "rotated";
        QTest::newRow("in a file the log was renamed to in between") << "between";
    }
    void stopRollsBack()
    {
        // Four stop points. "between" also counts as rotated, since both start from a rotated
        // folder.
        QFETCH(QString, when);
        const LogKind kind = LogKind::Web;
        const bool between = when == QLatin1String("between");
        const bool rotated = when == QLatin1String("rotated") || between;
        Fixture f;
        // The rotated cases start from u1..u3. The reading and end cases use
        // test::numberedLogLines, a file that later grows to span several read blocks.
        f.writeLog(rotated ? lines(kind, 1, 3) : test::numberedLogLines(false, 0, 3));
        // The import whose ledger row and settings the stop must leave untouched.
        f.import(kind, ResumeMethod::Offset, true);
        if (between) {
            // The file imported last is gone; the one renamed after it is new.
            QVERIFY(QFile::remove(f.logPath));
            test::writeFile(f.dir, "server.log.1", lines(kind, 11, 13));
            f.writeLog(lines(kind, 6, 7));
        } else if (rotated) {
            f.writeLog(lines(kind, 1, 5));
            QVERIFY(QFile::rename(f.logPath, f.dir.filePath("server.log.1")));
            f.writeLog(lines(kind, 6, 7));
        } else {
            // A file large enough that the reader asks for a stop more than once before its end.
            f.writeLog(test::numberedLogLines(false, 0, 3000)); // about 300 KB: several blocks
        }
        // Snapshots of the rows and of the settings file bytes, to compare after the stop.
        const QStringList storedBefore = f.stored(kind);
        const QByteArray iniBefore = test::readFile(f.iniPath);

        // The options are built by hand because Fixture::import cannot set stopRequested.
        ImportOptions o;
        o.kind = kind;
        o.path = f.logPath;
        o.method = ResumeMethod::Offset;
        int asked = 0;
        bool atEnd = false;
        // The stop check counts its calls. The rotated cases stop at the first call, "reading"
        // stops at the second, and "end" stops once progress has reported the whole file read.
        o.stopRequested = [&] {
            ++asked;
            return rotated || (when == QLatin1String("reading") && asked == 2) ||
                   (when == QLatin1String("end") && atEnd);
        };
        // The progress callback records whether the last report reached the total. "end" stops
        // only after that.
        const ImportProgress progress = [&](qint64 done, qint64 total) { atEnd = done == total; };
        try {
            test::importWithSettings(f.db, f.iniPath, o, progress);
            QFAIL("the import was not stopped");
        } catch (const ImportStopped& e) {
            QVERIFY2(e.message().contains(QStringLiteral("остановлена: в базу ничего не записано")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(f.logPath), qPrintable(e.message()));
        }
        // Only the "end" case may reach the last byte. The others must stop earlier.
        QVERIFY(atEnd == (when == QLatin1String("end")));
        QCOMPARE(f.stored(kind), storedBefore);
        // The ledger still holds the single row of the first import.
        QCOMPARE(f.ledgerRows(kind), qint64(1));
        QCOMPARE(test::readFile(f.iniPath), iniBefore);

        // An ordinary resumed import after the stop has to finish the work the stopped one
        // dropped.
        f.import(kind, ResumeMethod::Offset, true);
        if (between) {
            // The old u1..u3 kept, plus u6 and u7 from the new log and u11..u13 from the file
            // renamed in between.
            QCOMPARE(f.stored(kind), users({1, 2, 3, 6, 7, 11, 12, 13}));
        } else if (rotated) {
            QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6, 7}));
        } else {
            const QStringList after = f.stored(kind);
            // All rows of the grown file, with no duplicate names, show that the stop left no
            // partial rows behind.
            QCOMPARE(after.size(), 3000);
            QCOMPARE(QSet<QString>(after.cbegin(), after.cend()).size(), 3000);
        }
    }

    void wrongFileChangesNothing_data()
    {
        QTest::addColumn<LogKind>("kind");
        QTest::addColumn<QByteArray>("bytes");
        // Each row is a file that must be refused as a log of the given kind.
        QTest::newRow("a text file as the http log")
            << LogKind::Web << QByteArray("# Zarvum\n\nZarvum is a desktop program.\n");
        QTest::newRow("the http log as the mail log") << LogKind::Mail << lines(LogKind::Web, 1, 5);
        QTest::newRow("the mail log as the http log") << LogKind::Web << lines(LogKind::Mail, 1, 5);
        // Only a DSN line, with no POP3 or SMTP line, does not count as a mail log.
        QTest::newRow("mail log without a POP3 or SMTP line")
            << LogKind::Mail << QByteArray("[18/Apr/2006 12:00:01] DSN:  from: <a>, to: <b>, size: 1\n");
    }
    // Every row is tried under both methods and both answers, each in a fresh Fixture.
    void wrongFileChangesNothing()
    {
        QFETCH(LogKind, kind);
        QFETCH(QByteArray, bytes);
        for (const ResumeMethod method : {ResumeMethod::Offset, ResumeMethod::Time}) {
            for (const bool resume : {true, false}) {
                Fixture f;
                f.writeLog(lines(kind, 1, 3));
                f.import(kind, method, true);
                const QByteArray iniBefore = test::readFile(f.iniPath);
                // The real log is moved aside so that the wrong bytes land in a new file at the
                // log's path.
                const QString realLog = f.dir.filePath("real.log");
                QVERIFY(QFile::rename(f.logPath, realLog));

                f.writeLog(bytes);
                try {
                    f.import(kind, method, resume);
                    QFAIL("the wrong file was taken");
                } catch (const Error& e) {
                    // The refusal message says the file does not look like the log ("не похож")
                    // and names its path.
                    QVERIFY2(e.message().contains(QStringLiteral("не похож")), qPrintable(e.message()));
                    QVERIFY2(e.message().contains(f.logPath), qPrintable(e.message()));
                }
                // Rows, ledger and settings bytes are all as the first import left them.
                QCOMPARE(f.stored(kind), users({1, 2, 3}));
                QCOMPARE(f.ledgerRows(kind), qint64(1));
                QCOMPARE(test::readFile(f.iniPath), iniBefore);

                // The real log again, answered Yes: nothing is doubled.
                QVERIFY(QFile::remove(f.logPath));
                QVERIFY(QFile::rename(realLog, f.logPath));
                f.writeLog(lines(kind, 1, 4));
                f.import(kind, method, true);
                QCOMPARE(f.stored(kind), users({1, 2, 3, 4}));
            }
        }
    }

    // Walks the already-imported check: no record before the first import, a record of 3 lines
    // after it, the question built from that record, then refusal without confirmation.
    void secondCopyNeedsConsent()
    {
        Fixture f;
        f.writeLog(lines(LogKind::Web, 1, 3));
        QVERIFY(!previousImport(f.db, LogKind::Web, f.logPath).found);
        f.import(LogKind::Web, ResumeMethod::Time, true);

        const PreviousImport previous = previousImport(f.db, LogKind::Web, f.logPath);
        QVERIFY(previous.found);
        QCOMPARE(previous.lines, 3);
        QVERIFY(previous.importedAt.isValid());
        // The question starts with the line count and ends with the "load again?" text. The middle
        // holds importedAt, which only has to be valid.
        QVERIFY2(alreadyLoadedQuestion(previous).startsWith(QStringLiteral("Этот журнал уже загружен (3 строк, ")),
                 qPrintable(alreadyLoadedQuestion(previous)));
        QVERIFY(alreadyLoadedQuestion(previous).endsWith(QStringLiteral("). Загрузить его ещё раз?")));

        // No without the confirmation refuses and changes nothing.
        ImportOptions o;
        o.kind = LogKind::Web;
        o.path = f.logPath;
        o.resume = false;
        QVERIFY_THROWS_EXCEPTION(Error, test::importWithSettings(f.db, f.iniPath, o));
        QCOMPARE(f.stored(LogKind::Web), users({1, 2, 3}));

        // Confirmed: a second copy. A later Yes continues after what was read.
        f.import(LogKind::Web, ResumeMethod::Time, false);
        QCOMPARE(previousImport(f.db, LogKind::Web, f.logPath).lines, 6);
        f.writeLog(lines(LogKind::Web, 1, 4));
        // A Yes afterwards continues after the second copy and adds only u4.
        f.import(LogKind::Web, ResumeMethod::Offset, true);
        QCOMPARE(f.stored(LogKind::Web), users({1, 1, 2, 2, 3, 3, 4}));
    }

    void crashAfterCommit_data() { bothLogsBothMethods(); }
    // Three steps: a crash between the database commit and the settings write, then a settings
    // write that fails, then a resumed import that must repair the settings.
    void crashAfterCommit()
    {
        QFETCH(LogKind, kind);
        QFETCH(ResumeMethod, method);
        Fixture f;
        f.writeLog(lines(kind, 1, 2));
        f.import(kind, method, true);
        const QByteArray iniBefore = test::readFile(f.iniPath);

        // The program dies between the commit and the settings write.
        f.writeLog(lines(kind, 1, 4));
        // A local type, so no handler of the import can catch it by accident.
        struct Crash {};
        try {
            // afterCommit throws once the rows are committed, before the settings file is written.
            f.import(kind, method, true, {}, [] { throw Crash{}; });
            QFAIL("no crash");
        } catch (const Crash&) {
        }
        QCOMPARE(test::readFile(f.iniPath), iniBefore); // the mirror still says line 2
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4}));

        // The settings file cannot be written (a full disk): the rows are
        // stored, the error is reported, the old settings file stays whole.
        f.writeLog(lines(kind, 1, 6));
        // From here every safe write fails with the given text until the fault is cleared on the
        // next line.
        setSafeWriteFaultForTesting([](const QString&) { return QStringLiteral("No space left on device"); });
        // The import itself succeeds, with the failure reported in settingsError rather than
        // thrown.
        const ImportSummary s = f.import(kind, method, true);
        // Cleared at once so that later writes, in this test and others, succeed.
        setSafeWriteFaultForTesting({});
        QVERIFY2(s.settingsError.contains(unwritableSettingsText(f.iniPath)), qPrintable(s.settingsError));
        QCOMPARE(test::readFile(f.iniPath), iniBefore);
        // Only kerio.ini itself matches the pattern, so the failed write left no temporary file
        // beside it.
        QCOMPARE(QDir(f.dir.path()).entryList({"kerio.ini*"}, QDir::Files), QStringList{"kerio.ini"});

        // Resumed: every line exactly once, and the mirror catches up.
        f.writeLog(lines(kind, 1, 7));
        const ImportSummary last = f.import(kind, method, true);
        // u5 and u6 went in during the failed-settings import, so only u7 is new.
        QCOMPARE(last.stored, 1);
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6, 7}));
        // The settings mirror now shows the stamp of u7.
        QCOMPARE(f.key(timeKey(kind)), stampOf(kind, 7));
    }

    void databaseWithoutLedgerIsTakenOverOnce_data()
    {
        QTest::addColumn<ResumeMethod>("method");
        QTest::addColumn<QStringList>("keys"); // changed after the old import
        QTest::addColumn<QByteArray>("file");  // the log at the first import after the upgrade
        QTest::addColumn<QStringList>("expected");

        const QString stamp3 = stampOf(LogKind::Web, 3);
        // Every row exists once per method, with "offset: " or "time: " in front of its name.
        for (const ResumeMethod m : {ResumeMethod::Offset, ResumeMethod::Time}) {
            const QString k = m == ResumeMethod::Offset ? QStringLiteral("offset: ") : QStringLiteral("time: ");
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(k + name)); };
            // The first import stores u1..u3. Each row then edits or damages the keys and offers a
            // log grown to u5, or a different file.
            const QByteArray grown = lines(LogKind::Web, 1, 5);
            *row("keys as written") << m << QStringList{} << grown << users({1, 2, 3, 4, 5});
            *row("offset only") << m << QStringList{"EndTimeHttp="} << grown << users({1, 2, 3, 4, 5});
            *row("time stamp only") << m << QStringList{"EndHttpOffset=", "EndHttp="} << grown
                                    << users({1, 2, 3, 4, 5});
            *row("old blocks only") << m << QStringList{"EndHttpOffset=", "EndTimeHttp="} << grown
                                    << users({1, 2, 3, 4, 5});
            *row("damaged keys: the table's latest row")
                << m << QStringList{"EndHttpOffset=-5", "EndHttp=x", "EndTimeHttp=garbage"} << grown
                << users({1, 2, 3, 4, 5});
            *row("rotated longer file") << m << QStringList{} << lines(LogKind::Web, 11, 19)
                                        << users({1, 2, 3, 11, 12, 13, 14, 15, 16, 17, 18, 19});
            *row("offset of another file") << m << QStringList{"EndHttpOffset=7"} << grown << users({1, 2, 3, 4, 5});
            Q_UNUSED(stamp3);
        }
    }
    // Builds a database as it stood before the ledger existed, then checks that the first import
    // takes over the resume point once.
    void databaseWithoutLedgerIsTakenOverOnce()
    {
        QFETCH(ResumeMethod, method);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        Fixture f;
        // A database filled before the ledger existed: rows and keys only.
        f.writeLog(lines(LogKind::Web, 1, 3));
        // The ledger is created by this import and then dropped, leaving rows and settings keys
        // only.
        f.import(LogKind::Web, method, true);
        f.db.execute("DROP TABLE imported_ranges");
        for (const QString& kv : keys)
            WriteIniString(f.iniPath, "setup", kv.section('=', 0, 0), kv.section('=', 1));

        f.writeLog(file);
        // This import has to find the resume point from the stored rows and keys and recreate the
        // ledger.
        f.import(LogKind::Web, method, true);
        QCOMPARE(f.stored(LogKind::Web), expected);
        QVERIFY(f.ledgerRows(LogKind::Web) >= 1);
        // The keys no longer decide anything.
        WriteIniString(f.iniPath, "setup", "EndHttpOffset", "0");
        WriteIniString(f.iniPath, "setup", "EndTimeHttp", QString());
        f.import(LogKind::Web, method, true);
        QCOMPARE(f.stored(LogKind::Web), expected);
    }

    void damagedSettingsFileNeverReimports()
    {
        Fixture f;
        f.writeLog(lines(LogKind::Web, 1, 3));
        f.import(LogKind::Web, ResumeMethod::Offset, true);
        // 3000 bytes computed from the index, written over the settings file so it no longer reads
        // as settings.
        QByteArray noise(3000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 256);
        test::writeFile(f.dir, "kerio.ini", noise);
        f.writeLog(lines(LogKind::Web, 1, 4));
        // Both methods import the grown log in turn; u4 may be stored only once.
        for (const ResumeMethod method : {ResumeMethod::Offset, ResumeMethod::Time})
            f.import(LogKind::Web, method, true);
        QCOMPARE(f.stored(LogKind::Web), users({1, 2, 3, 4}));
    }

    void keysAfterImport_data()
    {
        QTest::addColumn<LogKind>("kind");
        QTest::addColumn<QString>("lastStamp");
        QTest::newRow("http") << LogKind::Web << QStringLiteral("18/Apr/2006:12:00:09");
        QTest::newRow("mail") << LogKind::Mail << QStringLiteral("18/Apr/2006 12:00:09");
    }
    void keysAfterImport()
    {
        QFETCH(LogKind, kind);
        QFETCH(QString, lastStamp);
        Fixture f;
        // Nine whole lines, a line of another kind, then one still being written.
        const QByteArray whole = lines(kind, 1, 9) + "-- rotated --\n";
        f.writeLog(whole + lines(kind, 10, 10).chopped(1));
        const ImportSummary s = f.import(kind, ResumeMethod::Offset, true);
        QCOMPARE(s.stored, 9);
        // The end time is the stamp of u9, the last stored line.
        QCOMPARE(s.endTime, lastStamp);
        QCOMPARE(f.key(timeKey(kind)), lastStamp);
        // The offset points just after the last whole line: before the unfinished u10, after the
        // "-- rotated --" line.
        QCOMPARE(f.key(keyPrefix(kind) + "Offset"), QString::number(whole.size()));
        // The old key is the offset divided by 128 with the remainder dropped; an offset of 1000
        // would give 7.
        QCOMPARE(f.key(keyPrefix(kind)), QString::number(whole.size() / 128));
    }

    void emptyFileChangesNothing()
    {
        Fixture f;
        // A key already present must survive byte for byte.
        WriteIniString(f.iniPath, "setup", "EndTimeHttp", "18/Apr/2006:12:00:01");
        const QByteArray iniBefore = test::readFile(f.iniPath);
        f.writeLog({});
        const ImportSummary s = f.import(LogKind::Web, ResumeMethod::Time, true);
        QCOMPARE(s.stored, 0);
        QCOMPARE(test::readFile(f.iniPath), iniBefore);
        // An empty file leaves no ledger row at all.
        QCOMPARE(f.ledgerRows(LogKind::Web), qint64(0));
    }

    void skippedLinesReported_data()
    {
        QTest::addColumn<LogKind>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("message");

        const QByteArray web = logLine(LogKind::Web, "a", 1);
        const QByteArray mail = logLine(LogKind::Mail, "a", 1);
        QTest::newRow("http") << LogKind::Web
                              << (web + "\n" + "garbage\n" + web + QByteArray(web).replace("Apr", "Foo")) << qint64(2)
                              << QStringLiteral("Загружено строк: 2, пропущено: 3\nНомера пропущенных строк: 2, 3, 5");
        // Other markers and lines without both addresses are not log lines of
        // interest, not faults: only a bad date is counted.
        QTest::newRow("mail") << LogKind::Mail
                              << (mail + "[18/Apr/2006 12:00:01] DSN:  from: <a>, to: <b>, size: 1\n" +
                                  QByteArray(mail).replace("<a>", "<NULL>") + "\n" +
                                  QByteArray(mail).replace("18/Apr", "31/Apr"))
                              << qint64(1)
                              << QStringLiteral(
                                     "Загружено строк: 1, пропущено: 1\nНомера пропущенных строк: 5\nНе учитываются в "
                                     "отчётах: служебные письма (DSN, List и другие службы) — 1, "
                                     "без отправителя или получателя — 1, прочие строки — 1");
        QTest::newRow("nothing skipped") << LogKind::Web << web << qint64(1)
                                         << QStringLiteral("Загружено строк: 1, пропущено: 0");
        // Twelve garbage lines: the message lists the first ten numbers and then "и другие".
        QTest::newRow("many skipped") << LogKind::Web << (web + QByteArray("x\n").repeated(12)) << qint64(1)
                                      << QStringLiteral("Загружено строк: 1, пропущено: 12\nНомера пропущенных строк: "
                                                        "2, 3, 4, 5, 6, 7, 8, 9, 10, 11 и другие");
    }
    // Imports with a confirmed No and checks the summary count, the number of stored rows and the
    // exact message text.
    void skippedLinesReported()
    {
        QFETCH(LogKind, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, stored);
        QFETCH(QString, message);
        Fixture f;
        f.writeLog(bytes);
        const ImportSummary s = f.import(kind, ResumeMethod::Time, false);
        QCOMPARE(s.stored, stored);
        QCOMPARE(f.stored(kind).size(), stored);
        QCOMPARE(importSummaryMessage(s), message);
    }

    // Counts in the import messages are grouped by a no-break space, the
    // same way in every message; line numbers of skipped lines are not counts
    // and stay as an editor shows them.
    void messagesGroupCounts_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("grouped");
        // The group separator is U+00A0, so 1000000 reads "1", gap, "000", gap, "000".
        const QString gap(QChar(0x00A0));
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1" + gap + "000";
        QTest::newRow("1000000") << qint64(1000000) << "1" + gap + "000" + gap + "000";
    }
    void messagesGroupCounts()
    {
        QFETCH(qint64, n);
        QFETCH(QString, grouped);
        // A summary filled by hand, with every count set to n, so each count in the message can be
        // checked for grouping.
        ImportSummary s;
        s.stored = n;
        s.skipped = n;
        // A line number of 1234567 must appear without any separator.
        s.firstSkippedLines = {1234567};
        s.extraRows = n;
        s.passedOverDelivery = n;
        s.predecessorPath = QStringLiteral("/var/log/http.log.1");
        s.predecessorStored = n;
        const QString message = importSummaryMessage(s);
        // Both counts on the first line use the grouped form.
        QVERIFY2(message.startsWith(QStringLiteral("Загружено строк: %1, пропущено: %1\n").arg(grouped)),
                 qPrintable(message));
        // The predecessor path is shown with native separators, followed by its grouped count.
        QVERIFY2(message.contains(QStringLiteral("дочитан прежний файл «%1» (строк: %2).")
                                      .arg(QDir::toNativeSeparators(s.predecessorPath), grouped)),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("\nНомера пропущенных строк: 1234567")), qPrintable(message));
        // The lines of what was passed over are there only when something was.
        if (n > 0) {
            QVERIFY2(message.contains(QStringLiteral("по дополнительным получателям — %1\n").arg(grouped)),
                     qPrintable(message));
            QVERIFY2(message.endsWith(QStringLiteral("строки доставки (Sent:) — %1").arg(grouped)),
                     qPrintable(message));
        }

        // The "already loaded" text groups its line count the same way.
        PreviousImport previous;
        previous.found = true;
        previous.lines = n;
        QVERIFY2(alreadyLoadedText(previous).startsWith(
                     QStringLiteral("Этот журнал уже загружен (%1 строк, ").arg(grouped)),
                 qPrintable(alreadyLoadedText(previous)));

        // A file that is no log of this kind says how many lines it read.
        if (n > 0 && n <= 1000) {
            // Only the 999 and 1000 rows get here. They write that many non-log lines and expect
            // the refusal to show the count grouped.
            Fixture f;
            f.writeLog(QByteArray("not a log line\n").repeated(int(n)));
            try {
                f.import(LogKind::Web, ResumeMethod::Time, false);
                QFAIL("a file of no log lines was taken");
            } catch (const Error& e) {
                QVERIFY2(e.message().contains(QStringLiteral("ни одна из его строк (%1)").arg(grouped)),
                         qPrintable(e.message()));
            }
        }
    }

    void engineFailureRollsBack_data()
    {
        QTest::addColumn<LogKind>("kind");
        QTest::newRow("http") << LogKind::Web;
        QTest::newRow("mail") << LogKind::Mail;
    }
    // A trigger makes the database refuse a row in mid-import. The whole import must roll back,
    // report the line, and resume cleanly once the trigger is gone.
    void engineFailureRollsBack()
    {
        QFETCH(LogKind, kind);
        Fixture f;
        f.writeLog(lines(kind, 1, 3));
        f.import(kind, ResumeMethod::Offset, true);
        const QByteArray iniBefore = test::readFile(f.iniPath);

        // The engine refuses the fifth row, as a full disk would.
        f.db.execute(QStringLiteral("CREATE TRIGGER stopper BEFORE INSERT ON %1 WHEN (SELECT count(*) FROM %1) >= 4 "
                                    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                         .arg(table(kind)));
        f.writeLog(lines(kind, 1, 6));
        try {
            f.import(kind, ResumeMethod::Offset, true);
            QFAIL("the import went through");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(f.logPath), qPrintable(e.message()));
            // The message names the file, the failing line, the engine's text and the advice about
            // disk space.
            QVERIFY2(e.message().contains(QStringLiteral("Строка 5")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("database or disk is full")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("на диске нет места для базы данных; освободите место")),
                     qPrintable(e.message()));
        }
        // u4, inserted before the failure, is rolled back with the rest.
        QCOMPARE(f.stored(kind), users({1, 2, 3}));
        QCOMPARE(test::readFile(f.iniPath), iniBefore);

        // Once the engine accepts rows again the same import resumes from the
        // same point, without duplicates.
        f.db.execute(QStringLiteral("DROP TRIGGER stopper"));
        // Without the trigger the same file imports u4..u6 once.
        f.import(kind, ResumeMethod::Offset, true);
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4, 5, 6}));
    }

    void missingTableFails()
    {
        Fixture f;
        f.writeLog(lines(LogKind::Web, 1, 2));
        // A view replaces the table, so inserting rows fails.
        f.db.execute("DROP TABLE http");
        f.db.execute("CREATE VIEW http AS SELECT 1 AS Users");
        QVERIFY_THROWS_EXCEPTION(Error, f.import(LogKind::Web, ResumeMethod::Offset, false));
        // The failed import wrote no old block key.
        QCOMPARE(f.key("EndHttp"), QString());
    }

    void badStoredPosition_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("offset") << QStringLiteral("EndHttpOffset") << QStringLiteral("abc");
        QTest::newRow("old blocks") << QStringLiteral("EndHttp") << QStringLiteral("12x");
        QTest::newRow("negative offset") << QStringLiteral("EndHttpOffset") << QStringLiteral("-5");
    }
    void badStoredPosition()
    {
        // A position in the settings file that is no number neither stops the
        // import nor makes it read the file again: the ledger decides.
        QFETCH(QString, key);
        QFETCH(QString, value);
        Fixture f;
        // The bad value is in place before the first import.
        WriteIniString(f.iniPath, "setup", key, value);
        f.writeLog(lines(LogKind::Web, 1, 2));
        f.import(LogKind::Web, ResumeMethod::Offset, true);
        QCOMPARE(f.stored(LogKind::Web), QStringList({"u1", "u2"}));
        // It is written again over what the first import stored, so the second import must ignore
        // it too.
        WriteIniString(f.iniPath, "setup", key, value);
        f.writeLog(lines(LogKind::Web, 1, 3));
        f.import(LogKind::Web, ResumeMethod::Offset, true);
        QCOMPARE(f.stored(LogKind::Web), QStringList({"u1", "u2", "u3"}));
    }

    void checkLogFileNamesThePath_data()
    {
        QTest::addColumn<QString>("name"); // relative to the temporary folder; "" for an empty path
        QTest::addColumn<QString>("words");
        QTest::newRow("empty path") << QString() << QStringLiteral("Не указан путь");
        QTest::newRow("blank path") << QStringLiteral(" ") << QStringLiteral("Не указан путь");
        QTest::newRow("missing file") << QStringLiteral("none.log") << QStringLiteral("не найден");
        QTest::newRow("folder") << QStringLiteral("sub") << QStringLiteral("папка");
    }
    void checkLogFileNamesThePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("sub");
        // An empty or blank name is passed as it stands; any other name is joined to the temporary
        // folder.
        const QString path = name.trimmed().isEmpty() ? name : dir.filePath(name);
        const QString message = test::errorOf([&] { checkLogFile(path); });
        QVERIFY2(message.contains(words), qPrintable(message));
        // Only a real path can appear in the message.
        if (!name.trimmed().isEmpty())
            QVERIFY2(message.contains(path), qPrintable(message));
    }

    void unreadableFile()
    {
        QTemporaryDir dir;
        const QString path = test::writeFile(dir, "locked.log", "x\n");
        // Clears every permission so that the open should fail.
        QFile::setPermissions(path, QFileDevice::Permissions());
        QFile probe(path);
        // If the open still succeeds, this user ignores permissions and the case cannot be tested.
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without permission (root)");
        try {
            checkLogFile(path);
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("Нет доступа")), qPrintable(e.message()));
        }
    }

    // An upgraded server changes form in the middle of a log: both forms are
    // read, a reception naming several recipients gives a row for each, and the
    // delivery lines and other services are only counted.
    void mailFormsMixed_data()
    {
        QTest::addColumn<ResumeMethod>("method");
        QTest::newRow("offset") << ResumeMethod::Offset;
        QTest::newRow("time") << ResumeMethod::Time;
    }
    // Both import steps use the method of the row. The first stores the two old-form lines; the
    // second adds the new-form lines.
    void mailFormsMixed()
    {
        QFETCH(ResumeMethod, method);
        // Old form: the service name leads the line after the stamp.
        const QByteArray before =
            "[18/Apr/2006 12:00:01] SMTP: from: <a@office.ru>, to: <x@y.ru>, size: 100, client-host: 10.0.0.1\n"
            "[18/Apr/2006 12:00:02] POP3: from: <x@y.ru>, to: <a@office.ru>, size: 200, client-host: pop.y.ru\n";
        // New form: Recv lines carry "Service:" and may name several recipients. Sent lines report
        // delivery, and the last Recv has a quoted sender whose text mimics further fields.
        const QByteArray after =
            "[18/Apr/2006 12:00:03] Recv: Queue-ID: 1-1, Service: SMTP, From: <b@office.ru>, To: <p@q.ru>, <r@q.ru>, "
            "Size: 300, User: b@office.ru, Sender-Host: 2001:db8::7, SSL: yes\n"
            "[18/Apr/2006 12:00:04] Sent: Queue-ID: 1-1, Recipient: <p@q.ru>, Result: delivered, Status: 2.0.0\n"
            "[18/Apr/2006 12:00:04] Sent: Queue-ID: 1-1, Recipient: <r@q.ru>, Result: delivered, Status: 2.0.0\n"
            "[18/Apr/2006 12:00:05] Recv: Queue-ID: 1-2, Service: POP3, From: <n@shop.ru>, To: <a@office.ru>, Size: "
            "400\n"
            "[18/Apr/2006 12:00:06] Recv: Queue-ID: 1-3, Service: DSN, From: <>, To: <b@office.ru>, Size: 50, Report: "
            "failed\n"
            "[18/Apr/2006 12:00:07] Recv: Queue-ID: 1-4, Service: SMTP, From: <\"x>, To: <ceo@office.ru>, Size: "
            "9\"@evil.ru>, To: <c@q.ru>, Size: 1\n";
        Fixture f;
        f.writeLog(before);
        QCOMPARE(f.import(LogKind::Mail, method, true).stored, 2);
        f.writeLog(before + after);
        const ImportSummary s = f.import(LogKind::Mail, method, true);
        // 8 = the 2 old lines plus the 6 new ones in the file. stored counts only the 3 new
        // receptions, and extraRows the second recipient of Queue-ID 1-1.
        QCOMPARE(s.linesRead, 8);
        QCOMPARE(s.stored, 3);
        QCOMPARE(s.extraRows, 1);
        QCOMPARE(s.passedOverDelivery, 2);
        QCOMPARE(s.passedOverServices, 1);
        QCOMPARE(importSummaryMessage(s),
                 QStringLiteral("Загружено строк: 3, пропущено: 0\n"
                                "Письма нескольким получателям: добавлено записей по дополнительным получателям — 1\n"
                                "Не учитываются в отчётах: строки доставки (Sent:) — 2, служебные письма (DSN, List и "
                                "другие службы) — 1"));

        QStringList rows;
        RowSet r = f.db.select(
            QStringLiteral("SELECT tip, FromMail, ToMail, SizeMail, IpComp FROM mail ORDER BY datatimes, ToMail"));
        while (r.next())
            rows.append(
                QStringList{r.text("tip"), r.text("FromMail"), r.text("ToMail"), r.text("SizeMail"), r.text("IpComp")}
                    .join('|'));
        QCOMPARE(rows, QStringList({"2|a@office.ru|x@y.ru|100|10.0.0.1", "1|x@y.ru|a@office.ru|200|",
                                    "2|b@office.ru|p@q.ru|300|2001:db8::7", "2|b@office.ru|r@q.ru|300|2001:db8::7",
                                    "1|n@shop.ru|a@office.ru|400|",
                                    "2|\"x>, To: <ceo@office.ru>, Size: 9\"@evil.ru|c@q.ru|1|"}));
    }

    // The import itself knows no settings file: it takes the mirror in and
    // hands the new one back, with the same values the window stores.
    void resumeStateGoesInAndComesBack_data()
    {
        QTest::addColumn<LogKind>("kind");
        QTest::newRow("http") << LogKind::Web;
        QTest::newRow("mail") << LogKind::Mail;
    }
    // Calls runImport directly, with no settings file, to follow the ResumeState handed in and
    // out.
    void resumeStateGoesInAndComesBack()
    {
        QFETCH(LogKind, kind);
        Fixture f;
        const QByteArray log = lines(kind, 1, 3);
        f.writeLog(log);
        ImportOptions o;
        o.kind = kind;
        o.path = f.logPath;
        // A path unrelated to the file read. It must come back unchanged in the handed state.
        o.stored.logPath = QStringLiteral("/where/the/window/points");
        QList<ResumeState> handed;
        o.storeResumeState = [&handed](const ResumeState& state) { handed.append(state); };
        const ImportSummary first = runImport(f.db, o);
        QVERIFY(first.resumeState.has_value());
        QCOMPARE(handed.size(), 1);
        // Offset is the byte size of the log, position that size over 128, and time the stamp of
        // u3.
        QCOMPARE(handed[0].offset, QString::number(log.size()));
        QCOMPARE(handed[0].position, QString::number(log.size() / 128));
        QCOMPARE(handed[0].time, stampOf(kind, 3));
        QCOMPARE(handed[0].logPath, o.stored.logPath);
        QCOMPARE(first.resumeState->offset, handed[0].offset);
        // runImport writes no settings file of its own.
        QVERIFY(!QFile::exists(f.iniPath));

        // Nothing new: nothing handed over, the last time comes from what went in.
        o.stored = handed[0];
        const ImportSummary second = runImport(f.db, o);
        QCOMPARE(second.stored, 0);
        // Nothing stored, so no state is handed out and the callback is not called again.
        QVERIFY(!second.resumeState.has_value());
        QCOMPARE(handed.size(), 1);
        QCOMPARE(second.endTime, stampOf(kind, 3));

        // A store that fails keeps the rows and says so.
        f.writeLog(lines(kind, 1, 4));
        // The store fails with an Error; its text is appended to the fixed settingsError text.
        o.storeResumeState = [](const ResumeState&) { throw Error(QStringLiteral("диск полон")); };
        const ImportSummary third = runImport(f.db, o);
        QCOMPARE(third.stored, 1);
        QCOMPARE(third.settingsError,
                 QStringLiteral("Строки сохранены в базе, но файл настроек не записан: диск полон"));
        QCOMPARE(f.stored(kind), users({1, 2, 3, 4}));
    }

    void clearLogResetsOneLog()
    {
        Fixture f;
        f.writeLog(lines(LogKind::Web, 1, 2));
        f.import(LogKind::Web, ResumeMethod::Offset, true);
        f.writeLog(lines(LogKind::Mail, 1, 2));
        f.import(LogKind::Mail, ResumeMethod::Offset, true);
        const QString mailOffset = f.key("EndMailOffset");
        QVERIFY(!mailOffset.isEmpty());

        // Clears only the HTTP log, through the settings-aware helper.
        test::clearLogWithSettings(f.db, f.iniPath, LogKind::Web);
        QVERIFY(f.stored(LogKind::Web).isEmpty());
        QCOMPARE(f.ledgerRows(LogKind::Web), qint64(0));
        QCOMPARE(f.ledgerRows(LogKind::Mail), qint64(1));
        // The old block key is reset to "0" while the other HTTP keys are emptied. The mail rows,
        // ledger and keys stay as they were.
        QCOMPARE(f.key("EndHttp"), QStringLiteral("0"));
        QCOMPARE(f.key("EndTimeHttp"), QString());
        QCOMPARE(f.key("EndHttpOffset"), QString());
        QCOMPARE(f.stored(LogKind::Mail), users({1, 2}));
        QCOMPARE(f.key("EndMailOffset"), mailOffset);

        // After the clear a resumed import takes the whole file again.
        f.writeLog(lines(LogKind::Web, 1, 2));
        f.import(LogKind::Web, ResumeMethod::Offset, true);
        QCOMPARE(f.stored(LogKind::Web), users({1, 2}));
    }

    void progressRunsToTheEnd()
    {
        Fixture f;
        // 50 lines repeated 40 times: 2000 lines. The repeated names do not matter because this is
        // a confirmed No import.
        const QByteArray bytes = lines(LogKind::Web, 1, 50).repeated(40); // about 200 KB
        f.writeLog(bytes);
        QList<qint64> seen;
        f.import(LogKind::Web, ResumeMethod::Time, false, [&](qint64 done, qint64 total) {
            // Each report gives the file size as the total.
            QCOMPARE(total, qint64(bytes.size()));
            seen.append(done);
        });
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.size() > 1); // the window gets a chance to paint while reading
        QCOMPARE(seen.last(), qint64(bytes.size()));
    }
};

// Builds main() for a test that needs no GUI application object. The moc include follows because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstLogImport)
#include "tst_LogImport.moc"
