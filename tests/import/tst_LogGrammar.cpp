#include "import/HttpLine.h"
#include "import/MailLine.h"

#include <QTest>

using namespace zarvum;

Q_DECLARE_METATYPE(zarvum::LineVerdict)

namespace {

QByteArray webLine(const QByteArray& request, const QByteArray& user = "user1", const QByteArray& tail = " 200 5120 0")
{
    return "192.168.0.15 - " + user + " [18/Apr/2006:12:34:56 +0400] \"" + request + "\"" + tail;
}

} // namespace

class TstLogGrammar : public QObject {
    Q_OBJECT
private slots:
    void httpLines_data()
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

        QTest::newRow("worked example") << QByteArray("192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://intranet/news/today.html HTTP/1.1\" 200 5120 0")
                                        << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                        << QByteArray("http://intranet/news/today.html") << QByteArray("http://intranet") << qint64(5120);
        QTest::newRow("four-letter method") << webLine("POST http://a.ru/form HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                            << QByteArray("http://a.ru/form") << QByteArray("http://a.ru") << qint64(5120);
        QTest::newRow("eight-letter method") << webLine("PROPFIND http://dav.ru/x/ HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                             << QByteArray("http://dav.ru/x/") << QByteArray("http://dav.ru") << qint64(5120);
        QTest::newRow("connect authority form") << webLine("CONNECT mail.example.com:443 HTTP/1.0") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                                << QByteArray("mail.example.com:443") << QByteArray("mail.example.com:443") << qint64(5120);
        QTest::newRow("http/2") << webLine("GET https://b.ru/p?q=1 HTTP/2") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                << QByteArray("https://b.ru/p?q=1") << QByteArray("https://b.ru") << qint64(5120);
        QTest::newRow("no slash after host") << webLine("GET http://intranet HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                             << QByteArray("http://intranet") << QByteArray("http://intranet") << qint64(5120);
        QTest::newRow("single quotes kept") << webLine("GET http://o'neil.com/it's HTTP/1.1", "o'neil") << store << QByteArray("192.168.0.15") << QByteArray("o'neil") << d
                                            << QByteArray("http://o'neil.com/it's") << QByteArray("http://o'neil.com") << qint64(5120);
        QTest::newRow("300-character url") << webLine("GET " + longUrl + " HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                           << longUrl << QByteArray("http://intranet") << qint64(5120);
        QTest::newRow("event-time prefix") << QByteArray("[18/Apr/2003 15:07:17] 192.168.64.64 - user [18/Apr/2003:15:07:17 +0200] \"GET http://x.ru/ HTTP/1.1\" 304 0 +4")
                                           << store << QByteArray("192.168.64.64") << QByteArray("user") << QByteArray("18/Apr/2003:15:07:17")
                                           << QByteArray("http://x.ru/") << QByteArray("http://x.ru") << qint64(0);
        QTest::newRow("dash in the client host") << QByteArray("pc-12 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://a.ru/ HTTP/1.1\" 200 7 0")
                                                 << store << QByteArray("pc-12") << QByteArray("user1") << d << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(7);
        QTest::newRow("3 GB download") << webLine("GET http://iso.ru/big.iso HTTP/1.1", "user1", " 200 3221225472 0") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                       << QByteArray("http://iso.ru/big.iso") << QByteArray("http://iso.ru") << qint64(3221225472);
        QTest::newRow("size at the line end") << webLine("GET http://a.ru/ HTTP/1.1", "user1", " 200 99") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                              << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(99);
        QTest::newRow("windows-1251 user") << webLine("GET http://a.ru/ HTTP/1.1", "\xc8\xe2\xe0\xed") << store << QByteArray("192.168.0.15") << QByteArray("\xc8\xe2\xe0\xed") << d
                                           << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(5120);

        // Hostile addresses: text a user chose must not move the size or make a second site.
        QTest::newRow("address forging a tail") << webLine("GET http://x.ru/a\" 200 0 \" HTTP/1.1", "user1", " 200 1073741824 0") << store << QByteArray("192.168.0.15")
                                                << QByteArray("user1") << d << QByteArray("http://x.ru/a\" 200 0 \"") << QByteArray("http://x.ru") << qint64(1073741824);
        QTest::newRow("quote before the tail") << webLine("GET http://x.ru/\" HTTP/1.1", "user1", " 304 17 +4") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                               << QByteArray("http://x.ru/\"") << QByteArray("http://x.ru") << qint64(17);
        QTest::newRow("tab in the host") << webLine("GET http://evil.com\t/x HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                         << QByteArray("http://evil.com\t/x") << QByteArray("http://evil.com") << qint64(5120);
        QTest::newRow("control byte in the host") << webLine("GET http://evil.com\x7f.ru/ HTTP/1.1") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                                  << QByteArray("http://evil.com\x7f.ru/") << QByteArray("http://evil.com") << qint64(5120);
        QTest::newRow("plus count") << webLine("GET http://a.ru/ HTTP/1.1", "user1", " 200 42 +12") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                    << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(42);
        QTest::newRow("blanks after the tail") << webLine("GET http://a.ru/ HTTP/1.1", "user1", " 200 42 +12 \t") << store << QByteArray("192.168.0.15") << QByteArray("user1") << d
                                               << QByteArray("http://a.ru/") << QByteArray("http://a.ru") << qint64(42);

        const QByteArray none;
        QTest::newRow("text after the tail") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200 42 +1 more") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("plus alone") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200 42 +") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("size glued to the quote") << webLine("GET http://a.ru/ HTTP/1.1", "u", "200 42") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("empty line") << QByteArray() << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("garbage") << QByteArray("#Software: Microsoft Internet Information Services") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("unknown month") << QByteArray("1.2.3.4 - u [18/Foo/2006:12:34:56 +0400] \"GET http://a/ HTTP/1.1\" 200 1 0") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("no such day") << QByteArray("1.2.3.4 - u [30/Feb/2006:12:34:56 +0400] \"GET http://a/ HTTP/1.1\" 200 1 0") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("size missing") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("size not a number") << webLine("GET http://a.ru/ HTTP/1.1", "u", " 200 12k 0") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("request without address") << webLine("-") << bad << none << none << none << none << none << qint64(0);
        QTest::newRow("request not closed") << QByteArray("1.2.3.4 - u [18/Apr/2006:12:34:56 +0400] \"GET http://a/") << bad << none << none << none << none << none << qint64(0);
    }
    void httpLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(LineVerdict, verdict);
        HttpRecord r;
        QCOMPARE(parseHttpLine(line, r), verdict);
        if (verdict != LineVerdict::Store)
            return;
        QTEST(r.client.toByteArray(), "client");
        QTEST(r.user.toByteArray(), "user");
        QTEST(r.dateTime.toByteArray(), "dateTime");
        QTEST(r.url.toByteArray(), "url");
        QTEST(r.site.toByteArray(), "site");
        QTEST(r.size, "size");
    }

    void mailLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<LineVerdict>("verdict");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QByteArray>("dateTime");
        QTest::addColumn<QByteArray>("sender");
        QTest::addColumn<QByteArray>("recipient");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("host");

        const auto store = LineVerdict::Store;
        const auto pass = LineVerdict::PassOver;
        const QByteArray d = "18/Apr/2006 12:34:56";
        const QByteArray none;
        auto line = [](const QByteArray& marker, const QByteArray& from, const QByteArray& to, const QByteArray& rest = ", size: 2048, client-host: 192.168.0.20") {
            return "[18/Apr/2006 12:34:56] " + marker + " from: <" + from + ">, to: <" + to + ">" + rest;
        };

        QTest::newRow("worked example smtp") << QByteArray("[18/Apr/2006 12:34:56] SMTP: from: <user1>, to: <user2>, size: 2048, client-host: 192.168.0.20")
                                             << store << 2 << d << QByteArray("user1") << QByteArray("user2") << qint64(2048) << QByteArray("192.168.0.20");
        QTest::newRow("worked example pop3") << QByteArray("[18/Apr/2006 12:34:56] POP3: from: <user1>, to: <user2>, size: 2048, client-host: 192.168.0.20")
                                             << store << 1 << d << QByteArray("user1") << QByteArray("user2") << qint64(2048) << none;
        QTest::newRow("pop3 without comma after the size") << line("POP3:", "a@b.ru", "c@d.ru", ", size: 2048")
                                                           << store << 1 << d << QByteArray("a@b.ru") << QByteArray("c@d.ru") << qint64(0) << none;
        QTest::newRow("host followed by more fields") << line("SMTP:", "a@b.ru", "c@d.ru", ", size: 10, Sender-Host: 127.0.0.1, SSL: yes")
                                                      << store << 2 << d << QByteArray("a@b.ru") << QByteArray("c@d.ru") << qint64(10) << QByteArray("127.0.0.1");
        QTest::newRow("quotes in addresses kept") << line("SMTP:", "o'neil@x.ru", "d''arc@y.ru")
                                                  << store << 2 << d << QByteArray("o'neil@x.ru") << QByteArray("d''arc@y.ru") << qint64(2048) << QByteArray("192.168.0.20");
        QTest::newRow("windows-1251 address") << line("POP3:", "\xe8\xe2\xe0\xed@x.ru", "b@y.ru")
                                              << store << 1 << d << QByteArray("\xe8\xe2\xe0\xed@x.ru") << QByteArray("b@y.ru") << qint64(2048) << none;
        QTest::newRow("big size") << line("SMTP:", "a", "b", ", size: 5000000000, client-host: 10.0.0.1")
                                  << store << 2 << d << QByteArray("a") << QByteArray("b") << qint64(5000000000) << QByteArray("10.0.0.1");

        QTest::newRow("dsn marker") << line("DSN: ", "a", "b") << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("list marker") << line("List:", "a", "b") << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("null sender") << line("SMTP:", "NULL", "b") << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("null recipient") << line("POP3:", "a", "NULL") << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("empty sender") << line("SMTP:", "", "b") << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("no recipient") << QByteArray("[18/Apr/2006 12:34:56] SMTP: from: <a>, to nobody") << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("empty line") << QByteArray() << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("bad date of another marker") << QByteArray("[18/Xyz/2006 12:34:56] DSN:  from: <a>, to: <b>, size: 1,") << pass << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("bad date") << QByteArray("[31/Apr/2006 12:34:56] SMTP: from: <a>, to: <b>, size: 1, client-host: 1.1.1.1") << LineVerdict::NotLogLine << 0 << none << none << none << qint64(0) << none;
        QTest::newRow("size not a number") << line("SMTP:", "a", "b", ", size: lots, client-host: 1.1.1.1") << LineVerdict::NotLogLine << 0 << none << none << none << qint64(0) << none;
    }
    void mailLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(LineVerdict, verdict);
        MailRecord r;
        QCOMPARE(parseMailLine(line, r), verdict);
        if (verdict != LineVerdict::Store)
            return;
        QTEST(r.direction, "direction");
        QTEST(r.dateTime.toByteArray(), "dateTime");
        QTEST(r.sender.toByteArray(), "sender");
        QTEST(r.recipient.toByteArray(), "recipient");
        QTEST(r.size, "size");
        QTEST(r.host.toByteArray(), "host");
    }
};

QTEST_APPLESS_MAIN(TstLogGrammar)
#include "tst_LogGrammar.moc"
