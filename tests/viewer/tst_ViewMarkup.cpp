/*
 * Tests markupForView, which prepares report HTML for the viewer, and ViewParts, which hands out
 * that same result a part at a time. The first set of cases checks two rewrites of table rows: a
 * row's align is copied into each cell that has none, and percentage widths that leave no room for
 * cells without a width are scaled down. The long-table test checks that many rows become
 * consecutive tables that read as one. The parts test checks that the joined parts equal the whole
 * view text and that each cut falls after a closing table tag.
 */
#include "viewer/ViewMarkup.h"

#include <QTest>

using namespace zarvum;

class TstViewMarkup : public QObject {
    Q_OBJECT
private slots:
    // The copied align is always written as align="..." with double quotes, right after the cell's
    // tag name, whatever quoting or case the row used. A cell with its own align, a row without
    // one, valign, tags whose names only begin with tr or td, and pages without tables all pass
    // unchanged.
    void rowAlignmentReachesTheCells_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("data row")
            << "<tr align=center><td>a</td><td><a href=\"5x\">b</td></tr>"
            << "<tr align=center><td align=\"center\">a</td><td align=\"center\"><a href=\"5x\">b</td></tr>";
        QTest::newRow("header row with colour and width")
            << "<tr align=center bgcolor=\"#ffffcc\"><td width=50%>Сайт</td></tr>"
            << "<tr align=center bgcolor=\"#ffffcc\"><td align=\"center\" width=50%>Сайт</td></tr>";
        QTest::newRow("totals with colspan") << "<tr align=center><td  colspan=\"2\"><B>Итого:</B></td><td>1</td></tr>"
                                             << "<tr align=center><td align=\"center\"  "
                                                "colspan=\"2\"><B>Итого:</B></td><td align=\"center\">1</td></tr>";
        // Upper-case TR and TD are recognised, and the single-quoted value right comes out
        // double-quoted in the cell.
        QTest::newRow("quoted row alignment, upper case tags") << "<TR ALIGN='right'><TD>1</TD></TR>"
                                                               << "<TR ALIGN='right'><TD align=\"right\">1</TD></TR>";
        QTest::newRow("cell keeps its own alignment") << "<tr align=center><td align=left>a</td></tr>"
                                                      << "<tr align=center><td align=left>a</td></tr>";
        QTest::newRow("row without alignment") << "<tr bgcolor=red><td>a</td></tr>"
                                               << "<tr bgcolor=red><td>a</td></tr>";
        // The alignment applies only to the cells of its own row, so the cell in the next row gets
        // none.
        QTest::newRow("alignment ends with its row")
            << "<tr align=center><td>a</td></tr><tr><td>b</td></tr>"
            << "<tr align=center><td align=\"center\">a</td></tr><tr><td>b</td></tr>";
        QTest::newRow("valign is not align") << "<tr valign=top><td>a</td></tr>"
                                             << "<tr valign=top><td>a</td></tr>";
        QTest::newRow("text that only looks like a tag name") << "<trace align=center><tdx>a"
                                                              << "<trace align=center><tdx>a";
        QTest::newRow("no table") << "<B>Zarvum</B><BR>"
                                  << "<B>Zarvum</B><BR>";
        // Percentages of 100 would squeeze the last cell to a letter or two.
        QTest::newRow("room for the cell without a width")
            << "<tr><td width=15%>Дата</td><td width=60%>скачанные ссылки</td><td "
               "width=25%>размер</td><td>рубли</td></tr><tr><td>1</td></tr>"
            << "<tr><td width=13%>Дата</td><td width=54%>скачанные ссылки</td><td "
               "width=22%>размер</td><td>рубли</td></tr><tr><td>1</td></tr>";
        // With two cells lacking a width, 70 and 40 (sum 110) become 50 and 29, and each width
        // keeps its own quoting.
        QTest::newRow("two cells without a width, quoted widths")
            << "<tr><td width=\"70%\">a</td><td width='40%'>b</td><td>c</td><td>d</td></tr>"
            << "<tr><td width=\"50%\">a</td><td width='29%'>b</td><td>c</td><td>d</td></tr>";
        // A sum of 60 leaves room for the two cells without a width, and a row where every cell
        // has a width has nothing to make room for, so both rows stay unchanged.
        QTest::newRow("percentages that leave room stay")
            << "<tr><td width=60%>месяц</td><td>размер</td><td>рубли</td></tr>"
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
    // there, in order, each further table opens as the first one did, drawn
    // up over the border above it so that no double line shows, its first row
    // carries the header's column widths, and the totals row is never cut
    // off from the rows above it.
    void longTablesAreShownAsConsecutiveTables_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("widths");
        // The widths column is the expected start of the first row of each further table. It
        // carries the first header cell's width when the header has widths, and width=70% when it
        // has none.
        QTest::newRow("header with widths")
            << "<td width=15%>Дата</td><td width=60%>ссылки</td><td width=25%>размер</td>"
            << "<td align=\"center\" width=15%>";
        QTest::newRow("header without widths") << "<td>сайт</td><td>размер</td><td>рубли</td>"
                                               << "<td align=\"center\" width=70%>";
    }
    void longTablesAreShownAsConsecutiveTables()
    {
        QFETCH(QString, header);
        QFETCH(QString, widths);
        const QString open = "<Table width=100% border=1  cellpadding=0 cellspacing=0>";
        // 600 data rows must become exactly three tables: the original opening tag once and the
        // further opening tag twice.
        const int rows = 600;
        QString page = "<B>t</B>" + open + "<tr align=center bgcolor=\"#ffffcc\">" + header + "</tr>";
        for (int i = 0; i < rows; ++i)
            page += QStringLiteral("<tr align=center><td>row%1</td><td>b</td><td>c</td></tr>").arg(i);
        page += "<tr align=center><td colspan=2><B>Итого:</B></td><td>9</td></tr></Table><Br>";

        const QString shown = markupForView(page);
        const QString further = "<Table style=\"margin-top:-2px\" width=100% border=1  cellpadding=0 cellspacing=0>";
        QCOMPARE(shown.count(open), 1);
        QCOMPARE(shown.count(further), 2);
        QCOMPARE(shown.count("</Table>"), 3);
        qsizetype at = 0;
        for (int i = 0; i < rows; ++i) {
            // Each search starts at the last match, so a lost row or a row out of order fails. The
            // brackets in >rowN< keep row1 from matching inside row10.
            const qsizetype next = shown.indexOf(QStringLiteral(">row%1<").arg(i), at);
            QVERIFY2(next > at, qPrintable(QStringLiteral("row %1 lost or out of order").arg(i)));
            at = next;
        }
        QVERIFY(shown.indexOf("Итого:") > at);
        // The row that opens the second table carries the header's widths.
        const qsizetype second = shown.indexOf(further);
        // Checks the start of the first row after the second table's opening tag.
        QVERIFY(shown.mid(second + further.size()).startsWith("<tr align=center>" + widths));
        // Totals stay in the last table.
        QVERIFY(!shown.contains("</Table>" + further + "<tr align=center><td colspan"));
        // The first 300 rows with the header, closed, must give exactly one further table, so the
        // number of splits grows with the number of rows.
        QCOMPARE(markupForView(page.left(page.indexOf("<tr align=center><td>row300<")) + "</Table>").count(further), 1);
    }

    // A page handed to the view a part at a time: the parts joined are the
    // view text of the whole page, each part holds whole rows and ends where
    // a table ends, and holds at least the rows asked for, not many more.
    void partsAreTheWholeViewTextCutBetweenTables_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("more");
        const QString open =
            "<Table width=100% border=1  cellpadding=0 cellspacing=0><tr align=center bgcolor=\"#ffffcc\">"
            "<td width=15%>Дата</td><td width=60%>ссылки</td><td width=25%>размер</td><td>рубли</td></tr>";
        // Each row carries its number twice, so every row's text is unique and a lost or repeated
        // row changes the joined result.
        auto rows = [](int from, int count) {
            QString out;
            for (int i = from; i < from + count; ++i)
                out += QStringLiteral("<tr align=center><td>01.04.2006</td><td>row%1</td><td>%2</td><td>1,00</td></tr>")
                           .arg(i)
                           .arg(i);
            return out;
        };
        const QString totals = "<tr align=center><td colspan=2><B>Итого:</B></td><td>9</td><td>9</td></tr></Table><Br>";
        const QString heading = "<div style=\"color:blue;font-size:16px;\" align=center><B>Анализ сайта x</B></div>";
        // A single table of 4000 rows can only be cut where markupForView split it into
        // consecutive tables.
        QTest::newRow("one long table") << heading + open + rows(0, 4000) + totals << 500 << 1500;
        QString sections = heading;
        for (int t = 0; t < 12; ++t)
            sections += QStringLiteral("<B>раздел %1</B>").arg(t) + open + rows(t * 120, 120) + totals;
        // Twelve tables of 120 rows each, asked for 300 rows and then 200, so a part must take
        // several whole tables.
        QTest::newRow("several short tables") << sections << 300 << 200;
        QTest::newRow("long tables between short ones")
            << heading + open + rows(0, 90) + totals + open + rows(90, 1700) + totals + open + rows(1790, 30) + totals
            << 100 << 600;
        // The edge cases are a page smaller than the first request, a page with no table, an empty
        // page, and a table whose closing tag never comes.
        QTest::newRow("fewer rows than the first part") << heading + open + rows(0, 40) + totals << 500 << 1500;
        QTest::newRow("no table") << heading + "<BR>текст" << 500 << 1500;
        QTest::newRow("empty page") << QString() << 500 << 1500;
        QTest::newRow("table never closed") << heading + open + rows(0, 900) << 200 << 200;
    }
    void partsAreTheWholeViewTextCutBetweenTables()
    {
        QFETCH(QString, page);
        QFETCH(int, first);
        QFETCH(int, more);
        ViewParts parts(page);
        QStringList got;
        got << parts.next(first);
        // The limit of 1000 parts stops the loop if atEnd never becomes true. After the end, next
        // must return empty text.
        while (!parts.atEnd() && got.size() < 1000)
            got << parts.next(more);
        QVERIFY(parts.atEnd());
        QCOMPARE(parts.next(more), QString());
        QCOMPARE(got.join(QString()), markupForView(page));
        // At the end, done() must equal total().
        QCOMPARE(parts.done(), parts.total());

        for (qsizetype i = 0; i < got.size(); ++i) {
            const QString& part = got[i];
            // Equal counts of opening and closing row tags show that no row was cut in two. The
            // counts include the header and totals rows.
            const qsizetype rowsIn = part.count("<tr", Qt::CaseInsensitive);
            QCOMPARE(part.count("</tr", Qt::CaseInsensitive), rowsIn);
            // The last part holds whatever remains, so it is exempt from the size and table-end
            // checks.
            if (i + 1 == got.size())
                continue;
            const int asked = i == 0 ? first : more;
            QCOMPARE(part.count("<Table", Qt::CaseInsensitive), part.count("</Table", Qt::CaseInsensitive));
            QVERIFY2(part.endsWith("</Table>"), qPrintable(part.right(40)));
            // A part may run on past the rows asked for to reach the next table end, but by no
            // more than 251 rows.
            QVERIFY2(rowsIn >= asked && rowsIn <= asked + 251,
                     qPrintable(QStringLiteral("part %1: %2 rows").arg(i).arg(rowsIn)));
        }
    }
};

QTEST_APPLESS_MAIN(TstViewMarkup)
#include "tst_ViewMarkup.moc"
