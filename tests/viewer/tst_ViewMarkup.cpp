#include "viewer/ViewMarkup.h"

#include <QTest>

using namespace zarvum;

class TstViewMarkup : public QObject {
    Q_OBJECT
private slots:
    void rowAlignmentReachesTheCells_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("data row") << "<tr align=center><td>a</td><td><a href=\"5x\">b</td></tr>"
                                  << "<tr align=center><td align=\"center\">a</td><td align=\"center\"><a href=\"5x\">b</td></tr>";
        QTest::newRow("header row with colour and width")
            << "<tr align=center bgcolor=\"#ffffcc\"><td width=50%>Сайт</td></tr>"
            << "<tr align=center bgcolor=\"#ffffcc\"><td align=\"center\" width=50%>Сайт</td></tr>";
        QTest::newRow("totals with colspan") << "<tr align=center><td  colspan=\"2\"><B>Итого:</B></td><td>1</td></tr>"
                                             << "<tr align=center><td align=\"center\"  colspan=\"2\"><B>Итого:</B></td><td align=\"center\">1</td></tr>";
        QTest::newRow("quoted row alignment, upper case tags") << "<TR ALIGN='right'><TD>1</TD></TR>"
                                                               << "<TR ALIGN='right'><TD align=\"right\">1</TD></TR>";
        QTest::newRow("cell keeps its own alignment") << "<tr align=center><td align=left>a</td></tr>"
                                                      << "<tr align=center><td align=left>a</td></tr>";
        QTest::newRow("row without alignment") << "<tr bgcolor=red><td>a</td></tr>"
                                               << "<tr bgcolor=red><td>a</td></tr>";
        QTest::newRow("alignment ends with its row") << "<tr align=center><td>a</td></tr><tr><td>b</td></tr>"
                                                     << "<tr align=center><td align=\"center\">a</td></tr><tr><td>b</td></tr>";
        QTest::newRow("valign is not align") << "<tr valign=top><td>a</td></tr>"
                                             << "<tr valign=top><td>a</td></tr>";
        QTest::newRow("text that only looks like a tag name") << "<trace align=center><tdx>a"
                                                              << "<trace align=center><tdx>a";
        QTest::newRow("no table") << "<B>Zarvum</B><BR>"
                                  << "<B>Zarvum</B><BR>";
        // Percentages of 100 would squeeze the last cell to a letter or two.
        QTest::newRow("room for the cell without a width")
            << "<tr><td width=15%>Дата</td><td width=60%>скачанные ссылки</td><td width=25%>размер</td><td>рубли</td></tr><tr><td>1</td></tr>"
            << "<tr><td width=13%>Дата</td><td width=54%>скачанные ссылки</td><td width=22%>размер</td><td>рубли</td></tr><tr><td>1</td></tr>";
        QTest::newRow("two cells without a width, quoted widths")
            << "<tr><td width=\"70%\">a</td><td width='40%'>b</td><td>c</td><td>d</td></tr>"
            << "<tr><td width=\"50%\">a</td><td width='29%'>b</td><td>c</td><td>d</td></tr>";
        QTest::newRow("percentages that leave room stay") << "<tr><td width=60%>месяц</td><td>размер</td><td>рубли</td></tr>"
                                                          << "<tr><td width=60%>месяц</td><td>размер</td><td>рубли</td></tr>";
        QTest::newRow("every cell with a width stays") << "<tr><td width=50%>a</td><td width=50%>b</td></tr>"
                                                       << "<tr><td width=50%>a</td><td width=50%>b</td></tr>";
    }
    void rowAlignmentReachesTheCells()
    {
        QFETCH(QString, page);
        QFETCH(QString, shown);
        QCOMPARE(markupForView(page), shown);
    }

    // A long table reaches the view as consecutive tables: every row is still
    // there, in order, each further table opens as the first one did, its
    // first row carries the header's column widths, and the totals row is
    // never cut off from the rows above it.
    void longTablesAreShownAsConsecutiveTables_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("widths");
        QTest::newRow("header with widths") << "<td width=15%>Дата</td><td width=60%>ссылки</td><td width=25%>размер</td>"
                                            << "<td align=\"center\" width=15%>";
        QTest::newRow("header without widths") << "<td>сайт</td><td>размер</td><td>рубли</td>"
                                               << "<td align=\"center\" width=70%>";
    }
    void longTablesAreShownAsConsecutiveTables()
    {
        QFETCH(QString, header);
        QFETCH(QString, widths);
        const QString open = "<Table width=100% border=1  cellpadding=0 cellspacing=0>";
        const int rows = 600;
        QString page = "<B>t</B>" + open + "<tr align=center bgcolor=\"#ffffcc\">" + header + "</tr>";
        for (int i = 0; i < rows; ++i)
            page += QStringLiteral("<tr align=center><td>row%1</td><td>b</td><td>c</td></tr>").arg(i);
        page += "<tr align=center><td colspan=2><B>Итого:</B></td><td>9</td></tr></Table><Br>";

        const QString shown = markupForView(page);
        QCOMPARE(shown.count(open), 3);
        QCOMPARE(shown.count("</Table>"), 3);
        qsizetype at = 0;
        for (int i = 0; i < rows; ++i) {
            const qsizetype next = shown.indexOf(QStringLiteral(">row%1<").arg(i), at);
            QVERIFY2(next > at, qPrintable(QStringLiteral("row %1 lost or out of order").arg(i)));
            at = next;
        }
        QVERIFY(shown.indexOf("Итого:") > at);
        // The row that opens the second table carries the header's widths.
        const qsizetype second = shown.indexOf(open, shown.indexOf(open) + 1);
        QVERIFY(shown.mid(second + open.size()).startsWith("<tr align=center>" + widths));
        // Totals stay in the last table.
        QVERIFY(!shown.contains("</Table>" + open + "<tr align=center><td colspan"));
        QCOMPARE(markupForView(page.left(page.indexOf("<tr align=center><td>row300<")) + "</Table>").count(open), 2);
    }
};

QTEST_APPLESS_MAIN(TstViewMarkup)
#include "tst_ViewMarkup.moc"
