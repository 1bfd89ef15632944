#include "reports/DetailPage.h"
#include "reports/Link.h"

#include <QTest>

using namespace zarvum;

class TstDetailPage : public QObject {
    Q_OBJECT
private slots:
    // The codes are in every saved and exported page and in command lines
    // people keep: each page must keep its code and its log.
    void everyPageKeepsItsCodeAndLog_data()
    {
        QTest::addColumn<DetailPage>("page");
        QTest::addColumn<QString>("code");
        QTest::addColumn<LogKind>("log");
        QTest::newRow("received by a mailbox") << DetailPage::MailToMailbox << "1" << LogKind::Mail;
        QTest::newRow("sent from a mailbox") << DetailPage::MailFromMailbox << "2" << LogKind::Mail;
        QTest::newRow("sent from an address") << DetailPage::MailFromAddress << "3" << LogKind::Mail;
        QTest::newRow("received per day") << DetailPage::MailInByDay << "41" << LogKind::Mail;
        QTest::newRow("sent per day") << DetailPage::MailOutByDay << "42" << LogKind::Mail;
        QTest::newRow("sites of a user") << DetailPage::WebSitesOfUser << "5" << LogKind::Web;
        QTest::newRow("one site") << DetailPage::WebSiteAnalysis << "6" << LogKind::Web;
        QTest::newRow("sites of an address") << DetailPage::WebSitesOfAddress << "7" << LogKind::Web;
        QTest::newRow("web per day") << DetailPage::WebByDay << "8" << LogKind::Web;
    }
    void everyPageKeepsItsCodeAndLog()
    {
        QFETCH(DetailPage, page);
        QFETCH(QString, code);
        QFETCH(LogKind, log);
        QCOMPARE(linkCode(page), code);
        QCOMPARE(detailPageOf(code), std::optional<DetailPage>(page));
        QCOMPARE(logOf(page), log);
        QVERIFY(detailPagesOf(log).contains(page));
        QVERIFY(!detailPagesOf(log == LogKind::Web ? LogKind::Mail : LogKind::Web).contains(page));
        // A link to the page reads back as that page with its value whole.
        const std::optional<Link> link = parseHref(makeHref(code, QStringLiteral("4 Иван/%41")));
        QVERIFY(link);
        QCOMPARE(link->code, code);
        QCOMPARE(link->value, QStringLiteral("4 Иван/%41"));
    }

    void directionPicksTheDayPage()
    {
        QCOMPARE(mailByDay(Direction::In), DetailPage::MailInByDay);
        QCOMPARE(mailByDay(Direction::Out), DetailPage::MailOutByDay);
        // The order the command line lists them in its message.
        QCOMPARE(linkCodesOf(LogKind::Mail), (QStringList{"1", "2", "3", "41", "42"}));
        QCOMPARE(linkCodesOf(LogKind::Web), (QStringList{"5", "6", "7", "8"}));
    }

    // Hrefs made by hand or by another program: the code is read by the
    // length of the known codes that share its first character, so an
    // unknown code never eats into the value or hands it a known page.
    void hrefsWithUnknownCodes_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("known");
        QTest::newRow("code alone") << "5"
                                    << "5"
                                    << "" << true;
        QTest::newRow("4 alone") << "4"
                                 << "4"
                                 << "" << false;
        QTest::newRow("4 and a third direction") << "43Jan%2F2007"
                                                 << "43"
                                                 << "Jan/2007" << false;
        QTest::newRow("month code") << "41Jan%2F2007"
                                    << "41"
                                    << "Jan/2007" << true;
        QTest::newRow("unknown digit") << "9abc"
                                       << "9"
                                       << "abc" << false;
        QTest::newRow("zero") << "05"
                              << "0"
                              << "5" << false;
        QTest::newRow("unencoded value") << "5user1"
                                         << "5"
                                         << "user1" << true;
    }
    void hrefsWithUnknownCodes()
    {
        QFETCH(QString, href);
        QFETCH(QString, code);
        QFETCH(QString, value);
        QFETCH(bool, known);
        const std::optional<Link> link = parseHref(href);
        QVERIFY(link);
        QCOMPARE(link->code, code);
        QCOMPARE(link->value, value);
        QCOMPARE(detailPageOf(link->code).has_value(), known);
        QVERIFY(!parseHref(QString()));
    }
};

QTEST_APPLESS_MAIN(TstDetailPage)
#include "tst_DetailPage.moc"
