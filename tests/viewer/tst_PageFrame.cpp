/*
 * Tests the page frame of the report viewer. framePage must wrap a body in a fixed head and link
 * style without changing the body. homePageBody must keep its texts in order, and statusLineText
 * must turn a link's href into the status bar text. Every check compares exact strings, so any
 * change to the frame markup or the wording needs the same change here.
 */
#include "reports/Link.h"
#include "viewer/PageFrame.h"

#include <QTest>

using namespace zarvum;

class TstPageFrame : public QObject {
    Q_OBJECT
private slots:
    void frameWrapsTheBodyUnchanged()
    {
        // The body holds CRLF, Cyrillic and an unclosed anchor. Any rewriting, re-encoding or
        // repair of the body by framePage would therefore show in the comparison.
        const QString body = QStringLiteral("<B>Отчет</B>\r\n<a href=\"5a\">x");
        QCOMPARE(framePage(body),
                 QStringLiteral(
                     "<html><head><meta charset=\"utf-8\"></head><body bgcolor=#ffffff><style type=\"text/css\">"
                     "a {color: Blue;text-decoration: none}"
                     "a:active {color: black; text-decoration: underline}"
                     "a:hover {color: #4488dd;}</style>") +
                     body + QStringLiteral("</body></html>"));
    }

    void homePageHoldsItsTextsInOrder()
    {
        // Only the start, the end and two passages in between are checked, so the comparison does
        // not cover the whole text.
        const QString home = homePageBody();
        QVERIFY(home.startsWith(
            QStringLiteral("<B style=\"color:red;font-size:18px;\">Zarvum</B><B> - анализ лог файлов.</B><BR><BR>"
                           "Загрузите данные из логов программы Zedezi на странице настроек соответственно<BR>"
                           " из файлов, которые по умолчанию находятся в каталогах:<BR>"
                           "-  \\Kerio\\MailServer\\store\\logs\\mail.log <BR>")));
        QVERIFY(
            home.endsWith(QStringLiteral("Все синии ссылки рабочие и используются для вывода подробных данных.<BR><BR>"
                                         "На данном этапе ведется отладка анализа, разработка и дополнение отчетов.<BR>"
                                         "О всех ошибках просьба писать на e-mail, буду исправлять.<BR><BR>")));
        QVERIFY(home.contains(
            QStringLiteral("<BR><BR>Программа в процессе разработки, принимаются предложения.<BR>"
                           "Просьба не судить строго пока программа не преследует комерческих целей<BR>")));
        QVERIFY(home.contains(QStringLiteral("-  \\WinRoute Firewall\\logs\\http.log <BR><BR>")));
    }

    // An href without a value, whether a plain code or a month code, gives no status text. With a
    // value, the text is the fixed prefix followed by the value exactly as given to makeHref.
    // Blanks, Cyrillic, a scheme and a percent sign must all survive the trip through makeHref and
    // statusLineText.
    void statusLine_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("text");
        const QString prefix = QStringLiteral("Показать подробные сведения:  ");
        QTest::newRow("no link") << QString() << QString();
        QTest::newRow("code without value") << QStringLiteral("5") << QString();
        QTest::newRow("month code without value") << QStringLiteral("41") << QString();
        QTest::newRow("user") << makeHref("5", "petrov") << prefix + "petrov";
        QTest::newRow("blank and cyrillic") << makeHref("5", "Иван Петров") << prefix + "Иван Петров";
        QTest::newRow("site with scheme")
            << makeHref("6", "http://www.example.com") << prefix + "http://www.example.com";
        QTest::newRow("month") << makeHref("42", "Jan/2007") << prefix + "Jan/2007";
        QTest::newRow("percent sign") << makeHref("1", "100%done@x.ru") << prefix + "100%done@x.ru";
    }
    void statusLine()
    {
        QFETCH(QString, href);
        QFETCH(QString, text);
        // Each row checks one href against its expected status text, with the empty text for hrefs
        // that carry no value.
        QCOMPARE(statusLineText(href), text);
    }
};

QTEST_APPLESS_MAIN(TstPageFrame)
#include "tst_PageFrame.moc"
