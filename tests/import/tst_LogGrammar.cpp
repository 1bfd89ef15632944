/*
 * Checks the two line parsers, parseWebLine and parseMailLine, against tables of log lines. Each
 * call returns a LineVerdict (Store, PassOver or NotLogLine) and fills a record whose fields are
 * views, copied to byte arrays for comparison. Field values are compared only for Store rows, and
 * the mail pass-over reason only for PassOver rows. Web rows use one proxy line layout: client,
 * user, bracketed time, quoted request, then numbers after the closing quote. Mail rows cover two
 * layouts, a positional one and a labelled "Recv:" one. Many rows put quotes, commas or angle
 * brackets inside a field to check that they cannot create, move or repeat another field.
 */
#include "import/WebLine.h"
#include "import/MailLine.h"

#include <QTest>

using namespace zarvum;

// Declaring the enums as metatypes lets them serve as column types in addColumn, QFETCH and QTEST.
Q_DECLARE_METATYPE(zarvum::LineVerdict)
Q_DECLARE_METATYPE(zarvum::MailPassOver)

namespace {

// The client and time are fixed and the request is wrapped in double quotes. The tail is appended
// right after the closing quote, so a tail without a leading space glues the first number to the
// quote. By default the tail is status 200, size 5120 and a last field 0.
QByteArray webLine(const QByteArray& request, const QByteArray& user = "user1", const QByteArray& tail = " 200 5120 0")
{
    return "192.168.0.15 - " + user + " [18/Apr/2006:12:34:56 +0400] \"" + request + "\"" + tail;
}

} // namespace

class TstLogGrammar : public QObject {
    Q_OBJECT
private slots:
    // The expected site is the scheme and host, cut at the first slash after the host. When no
    // such slash exists, the whole address is the site.
    void webLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<LineVerdict>("verdict");
        QTest::addColumn<QByteArray>("client");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("dateTime");
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("site");
        QTest::addColumn<qint64>("size");

        const auto store = LineVerdict::Store;
        const auto bad = LineVerdict::NotLogLine;
        const QByteArray d = "18/Apr/2006:12:34:56";
        const QByteArray longUrl = "http://intranet/" + QByteArray(284, 'a');

        // The stored date keeps day, month, year and time but drops the " +0400" zone, and the
        // size is the second number after the quote.
        QTest::newRow("worked example") << QByteArray("192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET "
                                                      "http://intranet/news/today.html HTTP/1.1\" 200 5120 0")
                                        << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                        << QByteArray("http://intranet/news/today.html")
                                        << QByteArray("http://intranet") << qint64(5120);
        // The method may be four or eight letters; only the address after it is kept.
        QTest::newRow("four-letter method")
            << webLine("POST http://a.ru/form HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1")
            << d << QByteArray("http://a.ru/form") << QByteArray("http://a.ru") << qint64(5120);
        QTest::newRow("eight-letter method")
            << webLine("PROPFIND http://dav.ru/x/ HTTP/1.1") << store << QByteArray("192.168.0.15")
            << QByteArray("user1") << d << QByteArray("http://dav.ru/x/") << QByteArray("http://dav.ru")
            << qint64(5120);
        // A CONNECT target has no scheme or path, so host:port is both the URL and the site.
        QTest::newRow("connect authority form")
            << webLine("CONNECT mail.example.com:443 HTTP/1.0") << store << QByteArray("192.168.0.15")
            << QByteArray("user1") << d << QByteArray("mail.example.com:443") << QByteArray("mail.example.com:443")
            << qint64(5120);
        // The query after the path is kept in the URL but not in the site, and the HTTP/2 version
        // is accepted.
        QTest::newRow("http/2") << webLine("GET https://b.ru/p?q=1 HTTP/2") << store << QByteArray("192.168.0.15")
                                << QByteArray("user1") << d << QByteArray("https://b.ru/p?q=1")
                                << QByteArray("https://b.ru") << qint64(5120);
        QTest::newRow("no slash after host")
            << webLine("GET http://intranet HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1")
            << d << QByteArray("http://intranet") << QByteArray("http://intranet") << qint64(5120);
        // Single quotes are kept as-is in both the user and the address.
        QTest::newRow("single quotes kept")
            << webLine("GET http://o'neil.com/it's HTTP/1.1", "o'neil") << store << QByteArray("192.168.0.15")
            << QByteArray("o'neil") << d << QByteArray("http://o'neil.com/it's") << QByteArray("http://o'neil.com")
            << qint64(5120);
        // 16 bytes of prefix plus 284 letters make a 300-byte URL, which must come through whole.
        QTest::newRow("300-character url")
            << webLine("GET " + longUrl + " HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1")
            << d << longUrl << QByteArray("http://intranet") << qint64(5120);
        // A leading bracketed time before the client is skipped. The date comes from the second
        // bracket, and a size of 0 with status 304 is still stored.
        QTest::newRow("event-time prefix")
            << QByteArray("[18/Apr/2003 15:07:17] 192.168.64.64 - user [18/Apr/2003:15:07:17 +0200] \"GET http://x.ru/ "
                          "HTTP/1.1\" 304 0 +4")
            << store << QByteArray("192.168.64.64") << QByteArray("user") << QByteArray("18/Apr/2003:15:07:17")
            << QByteArray("http://x.ru/") << QByteArray("http://x.ru") << qint64(0);
        // The client may be a host name with a dash, not only a dotted address.
        QTest::newRow("dash in the client host")
            << QByteArray("pc-12 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://a.ru/ HTTP/1.1\" 200 7 0") << store
            << QByteArray("pc-12") << QByteArray("user1") << d << QByteArray("http://a.ru/")
            << QByteArray("http://a.ru") << qint64(7);
        // 3221225472 exceeds the signed 32-bit maximum of 2147483647, so the size must be read
        // into 64 bits.
        QTest::newRow("3 GB download") << webLine("GET http://iso.ru/big.iso HTTP/1.1", "user1", " 200 3221225472 0")
                                       << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                       << QByteArray("http://iso.ru/big.iso") << QByteArray("http://iso.ru")
                                       << qint64(3221225472);
        // A tail of only status and size, with nothing after the size, is accepted.
        QTest::newRow("size at the line end")
            << webLine("GET http://a.ru/ HTTP/1.1", "user1", " 200 99") << store << QByteArray("192.168.0.15")
            << QByteArray("user1") << d << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(99);
        // Non-ASCII user bytes are stored as they are.
        QTest::newRow("windows-1251 user") << webLine("GET http://a.ru/ HTTP/1.1", "\xc8\xe2\xe0\xed") << store
                                           << QByteArray("192.168.0.15") << QByteArray("\xc8\xe2\xe0\xed") << d
                                           << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(5120);

        // Hostile addresses: text a user chose must not move the size or make a second site.
        QTest::newRow("address forging a tail")
            << webLine("GET http://x.ru/a\" 200 0 \" HTTP/1.1", "user1", " 200 1073741824 0") << store
            << QByteArray("192.168.0.15") << QByteArray("user1") << d << QByteArray("http://x.ru/a\" 200 0 \"")
            << QByteArray("http://x.ru") << qint64(1073741824);
        // A quote at the end of the address stays in the URL, and the size 17 is read from the
        // tail after the real closing quote.
        QTest::newRow("quote before the tail")
            << webLine("GET http://x.ru/\" HTTP/1.1", "user1", " 304 17 +4") << store << QByteArray("192.168.0.15")
            << QByteArray("user1") << d << QByteArray("http://x.ru/\"") << QByteArray("http://x.ru") << qint64(17);
        // The site is cut at the tab, while the URL keeps the tab and the text after it.
        QTest::newRow("tab in the host") << webLine("GET http://evil.com\t/x HTTP/1.1") << store
                                         << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                         << QByteArray("http://evil.com\t/x") << QByteArray("http://evil.com")
                                         << qint64(5120);
        // Likewise, byte 0x7f ends the site but stays in the URL.
        QTest::newRow("control byte in the host")
            << webLine("GET http://evil.com\x7f.ru/ HTTP/1.1") << store << QByteArray("192.168.0.15")
            << QByteArray("user1") << d << QByteArray("http://evil.com\x7f.ru/") << QByteArray("http://evil.com")
            << qint64(5120);
        // The last field may carry a plus sign followed by digits.
        QTest::newRow("plus count") << webLine("GET http://a.ru/ HTTP/1.1", "user1", " 200 42 +12") << store
                                    << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                    << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(42);
        // Trailing spaces and tabs after the tail are accepted.
        QTest::newRow("blanks after the tail")
            << webLine("GET http://a.ru/ HTTP/1.1", "user1", " 200 42 +12 \t") << store << QByteArray("192.168.0.15")
            << QByteArray("user1") << d << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(42);

        // These empty values fill the columns of rejected rows; webLines returns before reading
        // them.
        const QByteArray none;
        // Any text after the tail makes the line NotLogLine instead of being ignored.
        QTest::newRow("text after the tail") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200 42 +1 more") << bad
                                             << none << none << none << none << none << qint64(0);
        // A plus sign needs digits after it.
        QTest::newRow("plus alone") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200 42 +") << bad << none << none
                                    << none << none << none << qint64(0);
        // Without a space between the quote and the status, the line is rejected.
        QTest::newRow("size glued to the quote") << webLine("GET http://a.ru/ HTTP/1.1", "u", "200 42") << bad << none
                                                 << none << none << none << none << qint64(0);
        QTest::newRow("empty line") << QByteArray() << bad << none << none << none << none << none << qint64(0);
        // A header line from another log format is rejected rather than skipped.
        QTest::newRow("garbage") << QByteArray("#Software: Microsoft Internet Information Services") << bad << none
                                 << none << none << none << none << qint64(0);
        // The month must be a known name.
        QTest::newRow("unknown month")
            << QByteArray("1.2.3.4 - u [18/Foo/2006:12:34:56 +0400] \"GET http://a/ HTTP/1.1\" 200 1 0") << bad << none
            << none << none << none << none << qint64(0);
        // Dates are checked against the calendar, so 30 February fails even though each number is
        // in range.
        QTest::newRow("no such day")
            << QByteArray("1.2.3.4 - u [30/Feb/2006:12:34:56 +0400] \"GET http://a/ HTTP/1.1\" 200 1 0") << bad << none
            << none << none << none << none << qint64(0);
        // A status without a size is rejected.
        QTest::newRow("size missing") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200") << bad << none << none
                                      << none << none << none << qint64(0);
        // The size must be digits only; "12k" fails.
        QTest::newRow("size not a number") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200 12k 0") << bad << none
                                           << none << none << none << none << qint64(0);
        // A request with no address, here "-", is rejected.
        QTest::newRow("request without address")
            << webLine("-") << bad << none << none << none << none << none << qint64(0);
        // A request whose quote never closes is rejected.
        QTest::newRow("request not closed") << QByteArray("1.2.3.4 - u [18/Apr/2006:12:34:56 +0400] \"GET http://a/")
                                            << bad << none << none << none << none << none << qint64(0);
    }
    // Rows whose verdict is not Store stop after the verdict check, so their record fields are
    // never compared.
    void webLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(LineVerdict, verdict);
        WebRecord r;
        QCOMPARE(parseWebLine(line, r), verdict);
        if (verdict != LineVerdict::Store)
            return;
        QTEST(r.client.toByteArray(), "client");
        QTEST(r.user.toByteArray(), "user");
        QTEST(r.dateTime.toByteArray(), "dateTime");
        QTEST(r.url.toByteArray(), "url");
        QTEST(r.site.toByteArray(), "site");
        QTEST(r.size, "size");
    }

    // In these rows, direction is 2 for SMTP and HTTP and 1 for POP3. The host is expected only on
    // direction-2 rows; POP3 rows expect an empty host even when one is given.
    void mailLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<LineVerdict>("verdict");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QByteArray>("dateTime");
        QTest::addColumn<QByteArray>("sender");
        QTest::addColumn<QByteArrayList>("recipients");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<MailPassOver>("passOver"); // read for PassOver rows only

        const auto store = LineVerdict::Store;
        const auto pass = LineVerdict::PassOver;
        const auto bad = LineVerdict::NotLogLine;
        const auto other = MailPassOver::OtherLine;
        // Unlike the web date, the mail date has a space between the date and the time, and that
        // space is kept.
        const QByteArray d = "18/Apr/2006 12:34:56";
        const QByteArray none;
        const QByteArrayList nobody;
        // Builds a line in the first layout: bracketed time, marker, then sender and recipient in
        // angle brackets in fixed positions, and labelled fields after them. By default it adds
        // size 2048 and a client-host.
        auto line = [](const QByteArray& marker, const QByteArray& from, const QByteArray& to,
                       const QByteArray& rest = ", size: 2048, client-host: 192.168.0.20") {
            return "[18/Apr/2006 12:34:56] " + marker + " from: <" + from + ">, to: <" + to + ">" + rest;
        };
        // Builds a line in the second layout: a fixed Queue-ID followed by the labelled fields
        // given.
        auto recv = [](const QByteArray& fields) {
            return "[18/Apr/2006 12:34:56] Recv: Queue-ID: 65e43a86-00000a1f, " + fields;
        };
        // Adds a row that is not stored. The value columns get zeros and empties because mailLines
        // never reads them. The reason defaults to OtherLine, which also serves the NotLogLine
        // rows, since their reason is not read either.
        auto skipped = [&](const char* name, const QByteArray& text, LineVerdict verdict,
                           MailPassOver why = MailPassOver::OtherLine) {
            QTest::newRow(name) << text << verdict << 0 << none << none << nobody << qint64(0) << none << why;
        };

        // The first form: positions of the sender and recipient, labels for the rest.
        QTest::newRow("worked example smtp")
            << QByteArray(
                   "[18/Apr/2006 12:34:56] SMTP: from: <user1>, to: <user2>, size: 2048, client-host: 192.168.0.20")
            << store << 2 << d << QByteArray("user1") << QByteArrayList{"user2"} << qint64(2048)
            << QByteArray("192.168.0.20") << other;
        // The POP3 line gives a client-host, yet the expected host is empty.
        QTest::newRow("worked example pop3")
            << QByteArray(
                   "[18/Apr/2006 12:34:56] POP3: from: <user1>, to: <user2>, size: 2048, client-host: 192.168.0.20")
            << store << 1 << d << QByteArray("user1") << QByteArrayList{"user2"} << qint64(2048) << none << other;
        QTest::newRow("size at the line end")
            << line("POP3:", "a@b.ru", "c@d.ru", ", size: 2048") << store << 1 << d << QByteArray("a@b.ru")
            << QByteArrayList{"c@d.ru"} << qint64(2048) << none << other;
        // With no size field the line is still stored, with size 0.
        QTest::newRow("no size") << line("SMTP:", "a@b.ru", "c@d.ru", "") << store << 2 << d << QByteArray("a@b.ru")
                                 << QByteArrayList{"c@d.ru"} << qint64(0) << none << other;
        // A Sender-Host label works like client-host, and the host ends at the next comma, so ",
        // SSL: yes" is left out.
        QTest::newRow("host followed by more fields")
            << line("SMTP:", "a@b.ru", "c@d.ru", ", size: 10, Sender-Host: 127.0.0.1, SSL: yes") << store << 2 << d
            << QByteArray("a@b.ru") << QByteArrayList{"c@d.ru"} << qint64(10) << QByteArray("127.0.0.1") << other;
        QTest::newRow("quotes in addresses kept")
            << line("SMTP:", "o'neil@x.ru", "d''arc@y.ru") << store << 2 << d << QByteArray("o'neil@x.ru")
            << QByteArrayList{"d''arc@y.ru"} << qint64(2048) << QByteArray("192.168.0.20") << other;
        QTest::newRow("windows-1251 address")
            << line("POP3:", "\xe8\xe2\xe0\xed@x.ru", "b@y.ru") << store << 1 << d
            << QByteArray("\xe8\xe2\xe0\xed@x.ru") << QByteArrayList{"b@y.ru"} << qint64(2048) << none << other;
        // 5000000000 exceeds 2^32 = 4294967296, so the size must be parsed into 64 bits.
        QTest::newRow("big size") << line("SMTP:", "a", "b", ", size: 5000000000, client-host: 10.0.0.1") << store << 2
                                  << d << QByteArray("a") << QByteArrayList{"b"} << qint64(5000000000)
                                  << QByteArray("10.0.0.1") << other;
        // The sender's quoted part holds text that looks like a To and a Size field. It must stay
        // inside the sender, leaving one recipient and size 10.
        QTest::newRow("forged fields inside a quoted sender")
            << line("SMTP:", "\"x>, To: <ceo@firm.ru>, Size: 99999999, y\"@evil.com", "b@firm.ru",
                    ", size: 10, client-host: 1.2.3.4")
            << store << 2 << d << QByteArray("\"x>, To: <ceo@firm.ru>, Size: 99999999, y\"@evil.com")
            << QByteArrayList{"b@firm.ru"} << qint64(10) << QByteArray("1.2.3.4") << other;
        // A comma inside quotes does not end the address.
        QTest::newRow("comma inside a quoted sender")
            << line("SMTP:", "\"a,b\"@evil.com", "c@d.ru") << store << 2 << d << QByteArray("\"a,b\"@evil.com")
            << QByteArrayList{"c@d.ru"} << qint64(2048) << QByteArray("192.168.0.20") << other;
        // A backslash-escaped quote does not close the quoted string. The fake ">, size: 1" stays
        // in the recipient, and the size remains 2048 from the real field.
        QTest::newRow("escaped quote inside a quoted recipient")
            << line("POP3:", "a@b.ru", "\"x\\\">, size: 1\"@c.ru") << store << 1 << d << QByteArray("a@b.ru")
            << QByteArrayList{"\"x\\\">, size: 1\"@c.ru"} << qint64(2048) << none << other;
        // Inside brackets, an unquoted comma is also part of the address.
        QTest::newRow("comma without quotes inside brackets")
            << line("SMTP:", "a,b@evil.com", "c@d.ru") << store << 2 << d << QByteArray("a,b@evil.com")
            << QByteArrayList{"c@d.ru"} << qint64(2048) << QByteArray("192.168.0.20") << other;
        // The colons of an IPv6 address do not end the host.
        QTest::newRow("ipv6 host kept whole")
            << line("SMTP:", "a", "b", ", size: 7, client-host: 2001:db8:85a3::8a2e:370:7334") << store << 2 << d
            << QByteArray("a") << QByteArrayList{"b"} << qint64(7) << QByteArray("2001:db8:85a3::8a2e:370:7334")
            << other;
        // Multi-byte host bytes are kept whole, not cut partway.
        QTest::newRow("cyrillic host not cut")
            << line("SMTP:", "a", "b",
                    ", size: 7, Sender-Host: "
                    "\xd1\x85\xd0\xbe\xd1\x81\xd1\x82.\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80."
                    "\xd1\x80\xd1\x84")
            << store << 2 << d << QByteArray("a") << QByteArrayList{"b"} << qint64(7)
            << QByteArray(
                   "\xd1\x85\xd0\xbe\xd1\x81\xd1\x82.\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84")
            << other;
        // Passing "b>, <c" as the recipient yields to: <b>, <c>, which is read as two recipients.
        QTest::newRow("several recipients")
            << line("SMTP:", "a", "b>, <c", ", size: 7, client-host: 10.0.0.1") << store << 2 << d << QByteArray("a")
            << QByteArrayList{"b", "c"} << qint64(7) << QByteArray("10.0.0.1") << other;

        // An opening quote with no closing quote makes the line NotLogLine.
        skipped("unclosed quote in the sender", line("SMTP:", "\"a@b.ru", "c@d.ru"), bad);
        // Any text between a closing bracket and the next comma is rejected.
        skipped("text after a bracket", line("SMTP:", "a>x", "c@d.ru"), bad);
        skipped("address never closed", "[18/Apr/2006 12:34:56] SMTP: from: <a@b.ru, to: c@d.ru, size: 1", bad);
        // Without quotes, the > inside the sender closes it early. The leftover text no longer
        // fits the layout, so the line is rejected instead of gaining a recipient.
        skipped("unquoted > forging a recipient", line("SMTP:", "x>, to: <ceo@firm.ru>, y@evil.com", "b@firm.ru"), bad);
        skipped("unquoted > forging a bracketed field",
                line("SMTP:", "x>, to: <ceo@firm.ru>, size: 9, q: <y@evil.com", "b@firm.ru", ""), bad);
        // A second size field rejects the line rather than overriding the first.
        skipped("size given twice", line("SMTP:", "a", "b", ", size: 1, size: 99999999, client-host: 10.0.0.1"), bad);
        // Passing "a>, <x" as the sender gives two sender addresses, which is rejected.
        skipped("two senders", line("SMTP:", "a>, <x", "b"), bad);
        // DSN and List markers pass over with OtherService, rather than failing as unknown lines.
        skipped("dsn marker", line("DSN: ", "a", "b"), pass, MailPassOver::OtherService);
        skipped("list marker", line("List:", "a", "b"), pass, MailPassOver::OtherService);
        // A sender or recipient of NULL, an empty sender, and a line with no bracketed recipient
        // all pass over with NoAddress.
        skipped("null sender", line("SMTP:", "NULL", "b"), pass, MailPassOver::NoAddress);
        skipped("null recipient", line("POP3:", "a", "NULL"), pass, MailPassOver::NoAddress);
        skipped("empty sender", line("SMTP:", "", "b"), pass, MailPassOver::NoAddress);
        skipped("no recipient", "[18/Apr/2006 12:34:56] SMTP: from: <a>, to nobody", pass, MailPassOver::NoAddress);
        // An empty mail line passes over with OtherLine, while an empty web line is NotLogLine.
        skipped("empty line", QByteArray(), pass);
        // A DSN line with an unknown month still passes over with OtherService, so a bad date does
        // not turn it into NotLogLine.
        skipped("bad date of another marker", "[18/Xyz/2006 12:34:56] DSN:  from: <a>, to: <b>, size: 1,", pass,
                MailPassOver::OtherService);
        // For an SMTP line, 31 April fails the calendar check and rejects the line.
        skipped("bad date", "[31/Apr/2006 12:34:56] SMTP: from: <a>, to: <b>, size: 1, client-host: 1.1.1.1", bad);
        skipped("size not a number", line("SMTP:", "a", "b", ", size: lots, client-host: 1.1.1.1"), bad);

        // The later form: a reception line per message, every value by its label.
        QTest::newRow("recv smtp, every label")
            << recv("Service: SMTP, From: <petrov@office.ru>, To: <client@partner.ru>, Size: 48213, User: "
                    "petrov@office.ru, Sender-Host: 192.168.0.23, SSL: yes")
            << store << 2 << d << QByteArray("petrov@office.ru") << QByteArrayList{"client@partner.ru"} << qint64(48213)
            << QByteArray("192.168.0.23") << other;
        QTest::newRow("recv pop3, size last")
            << recv("Service: POP3, From: <news@shop.example>, To: <ivanov@office.ru>, Size: 9120") << store << 1 << d
            << QByteArray("news@shop.example") << QByteArrayList{"ivanov@office.ru"} << qint64(9120) << none << other;
        // For POP3, the Sender-Host value is dropped, as in the first layout.
        QTest::newRow("recv pop3 host ignored")
            << recv("Service: POP3, From: <a@x.ru>, To: <b@y.ru>, Size: 1, Sender-Host: pop.x.ru") << store << 1 << d
            << QByteArray("a@x.ru") << QByteArrayList{"b@y.ru"} << qint64(1) << none << other;
        // The HTTP service is stored like SMTP, with direction 2 and its host.
        QTest::newRow("recv webmail") << recv("Service: HTTP, From: <a@office.ru>, To: <b@y.ru>, Size: 300, User: "
                                              "a@office.ru, Sender-Host: 10.0.0.5")
                                      << store << 2 << d << QByteArray("a@office.ru") << QByteArrayList{"b@y.ru"}
                                      << qint64(300) << QByteArray("10.0.0.5") << other;
        // Labels may come in any order and in lower case, and a missing host leaves it empty.
        QTest::newRow("recv labels in another order, no host")
            << recv("Size: 77, To: <b@y.ru>, service: smtp, from: <a@x.ru>") << store << 2 << d << QByteArray("a@x.ru")
            << QByteArrayList{"b@y.ru"} << qint64(77) << none << other;
        // After To, recipients may be separated by a comma and a space, or by a space alone.
        QTest::newRow("recv several recipients")
            << recv("Service: SMTP, From: <a@x.ru>, To: <b@y.ru>, <c@y.ru> <d@z.ru>, Size: 5, Sender-Host: 10.0.0.1")
            << store << 2 << d << QByteArray("a@x.ru") << QByteArrayList{"b@y.ru", "c@y.ru", "d@z.ru"} << qint64(5)
            << QByteArray("10.0.0.1") << other;
        QTest::newRow("recv quotes and commas inside brackets")
            << recv("Service: SMTP, From: <\"o'k, ltd\"@x.ru>, To: <\"a,b\"@y.ru>, <c@y.ru>, Size: 5") << store << 2
            << d << QByteArray("\"o'k, ltd\"@x.ru") << QByteArrayList{"\"a,b\"@y.ru", "c@y.ru"} << qint64(5) << none
            << other;
        // A <NULL> or empty <> among several recipients is dropped while the others are kept; only
        // when no address remains does the row pass over.
        QTest::newRow("recv null recipient among others")
            << recv("Service: SMTP, From: <a@x.ru>, To: <b@y.ru>, <NULL>, <>, Size: 5") << store << 2 << d
            << QByteArray("a@x.ru") << QByteArrayList{"b@y.ru"} << qint64(5) << none << other;
        QTest::newRow("recv forged fields inside a quoted sender")
            << recv("Service: SMTP, From: <\"x>, To: <ceo@firm.ru>, Size: 99999999, y\"@evil.com>, To: <b@firm.ru>, "
                    "Size: 10")
            << store << 2 << d << QByteArray("\"x>, To: <ceo@firm.ru>, Size: 99999999, y\"@evil.com")
            << QByteArrayList{"b@firm.ru"} << qint64(10) << none << other;
        QTest::newRow("recv ipv6 host")
            << recv("Service: SMTP, From: <a>, To: <b>, Size: 1, Sender-Host: 2001:db8:85a3::8a2e:370:7334, SSL: yes")
            << store << 2 << d << QByteArray("a") << QByteArrayList{"b"} << qint64(1)
            << QByteArray("2001:db8:85a3::8a2e:370:7334") << other;
        QTest::newRow("recv cyrillic host") << recv("Service: SMTP, From: <a>, To: <b>, Size: 1, Sender-Host: "
                                                    "\xd1\x85\xd0\xbe\xd1\x81\xd1\x82.\xd1\x80\xd1\x84")
                                            << store << 2 << d << QByteArray("a") << QByteArrayList{"b"} << qint64(1)
                                            << QByteArray("\xd1\x85\xd0\xbe\xd1\x81\xd1\x82.\xd1\x80\xd1\x84") << other;

        // A delivery result line passes over with Delivery rather than being stored as another
        // message.
        skipped("sent line",
                "[18/Apr/2006 12:34:57] Sent: Queue-ID: 65e43a86-00000a1f, Recipient: <client@partner.ru>, Result: "
                "delivered, Status: 2.0.0",
                pass, MailPassOver::Delivery);
        // DSN and List services pass over with OtherService, even with a valid To and Size.
        skipped("recv dsn", recv("Service: DSN, From: <>, To: <petrov@office.ru>, Size: 1650, Report: failed"), pass,
                MailPassOver::OtherService);
        skipped("recv list", recv("Service: List, From: <staff-owner@office.ru>, To: <a@office.ru>, Size: 10"), pass,
                MailPassOver::OtherService);
        // An empty From and a missing To both pass over with NoAddress.
        skipped("recv empty sender", recv("Service: SMTP, From: <>, To: <b@y.ru>, Size: 1"), pass,
                MailPassOver::NoAddress);
        skipped("recv no recipient", recv("Service: POP3, From: <a@x.ru>, Size: 1"), pass, MailPassOver::NoAddress);
        // A Recv line with no Service label is NotLogLine.
        skipped("recv without a service", recv("From: <a@x.ru>, To: <b@y.ru>, Size: 1"), bad);
        // A repeated From label rejects the line.
        skipped("recv sender given twice",
                recv("Service: SMTP, From: <a@x.ru>, From: <ceo@firm.ru>, To: <b@y.ru>, Size: 1"), bad);
        // Because the sender is unquoted, its > closes early and the extra bracketed and To fields
        // follow. The expected verdict is NotLogLine, so no recipient is taken from them.
        skipped("recv unquoted > forging a recipient",
                recv("Service: SMTP, From: <x>, To: <ceo@firm.ru>, Q: <y@evil.com>, To: <b@y.ru>, Size: 1"), bad);
        // A size placed before a stray > with no matching < is rejected, not stored as 99999999.
        skipped("recv unquoted > forging a size",
                recv("Service: SMTP, From: <x>, Size: 99999999, y@evil.com>, To: <b@y.ru>"), bad);
        // A second Size label rejects the line, as in the first layout.
        skipped("recv size given twice", recv("Service: SMTP, From: <a@x.ru>, To: <b@y.ru>, Size: 1, Size: 99999999"),
                bad);
        skipped("recv unclosed quote", recv("Service: SMTP, From: <\"a@x.ru>, To: <b@y.ru>, Size: 1"), bad);
        // A size written as "1e9" is not a plain number and is rejected.
        skipped("recv size not a number", recv("Service: SMTP, From: <a@x.ru>, To: <b@y.ru>, Size: 1e9"), bad);
        skipped("recv bad date", "[31/Apr/2006 12:34:56] Recv: Queue-ID: 1, Service: SMTP, From: <a>, To: <b>, Size: 1",
                bad);
    }
    // The reason is checked for PassOver rows before the early return. Only Store rows go on to
    // compare the record fields.
    void mailLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(LineVerdict, verdict);
        MailRecord r;
        QCOMPARE(parseMailLine(line, r), verdict);
        if (verdict == LineVerdict::PassOver)
            QTEST(r.passOver, "passOver");
        if (verdict != LineVerdict::Store)
            return;
        QTEST(r.direction, "direction");
        QTEST(r.dateTime.toByteArray(), "dateTime");
        QTEST(r.sender.toByteArray(), "sender");
        QByteArrayList recipients;
        // Each recipient view is copied into a byte array so the list matches the QByteArrayList
        // column type.
        for (QByteArrayView a : r.recipients)
            recipients.append(a.toByteArray());
        QTEST(recipients, "recipients");
        QTEST(r.size, "size");
        QTEST(r.host.toByteArray(), "host");
    }
};

// Runs both web and mail tables without an application object.
QTEST_APPLESS_MAIN(TstLogGrammar)
#include "tst_LogGrammar.moc"
