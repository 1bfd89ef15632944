#include "common/Html.h"

#include <QTest>

using namespace zarvum;

class TstHtml : public QObject {
    Q_OBJECT
private slots:
    // Log text is chosen by whoever uses the network: every character that
    // could open a tag, an attribute or an entity leaves as an entity, the
    // rest (Cyrillic, control characters, blanks) as it is.
    void escapesEveryMarkupCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain") << "petrov"
                               << "petrov";
        QTest::newRow("tag") << "<b>x</b>"
                             << "&lt;b&gt;x&lt;/b&gt;";
        QTest::newRow("entity stays text") << "&amp;"
                                           << "&amp;amp;";
        QTest::newRow("quotes") << "o'hara \"q\""
                                << "o&#39;hara &quot;q&quot;";
        QTest::newRow("cyrillic and control") << "Иван\x01ов"
                                              << "Иван\x01ов";
    }
    void escapesEveryMarkupCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(htmlEscape(text), escaped);
    }
};

QTEST_APPLESS_MAIN(TstHtml)
#include "tst_Html.moc"
