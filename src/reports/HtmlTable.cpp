/*
 * Appends the fixed table markup to the caller's string, held by reference, in the order the calls
 * are made. A table is written as open, then for each row beginRow, its cells and endRow, then
 * optionally totals, then close; nothing here checks that order. Texts given as values are
 * escaped, while header titles and widths go in as they are.
 */
#include "reports/HtmlTable.h"

#include "common/Html.h"
#include "reports/Link.h"

namespace zarvum {

void HtmlTable::open(const QList<Header>& headers)
{
    m_out += QLatin1String(
        "<Table width=100% border=1  cellpadding=0 cellspacing=0><tr align=center bgcolor=\"#ffffcc\">");
    for (const Header& h : headers) {
        // The width goes into the attribute unquoted, so "50%" yields <td width=50%>.
        m_out += h.width.isEmpty() ? QStringLiteral("<td>") : QLatin1String("<td width=") + h.width + QLatin1Char('>');
        m_out += h.title + QLatin1String("</td>");
    }
    m_out += QLatin1String("</tr>");
}

void HtmlTable::beginRow()
{
    m_out += QLatin1String("<tr align=center>");
}

void HtmlTable::cell(const QString& text)
{
    m_out += QLatin1String("<td>") + htmlEscape(text) + QLatin1String("</td>");
}

void HtmlTable::linkCell(const QString& code, const QString& value, const QString& shown)
{
    // makeHref percent-encodes the value, so the href needs no escaping of its own; only the shown
    // text is escaped.
    m_out += QLatin1String("<td><a href=\"") + makeHref(code, value) + QLatin1String("\">") + htmlEscape(shown) +
             QLatin1String("</td>");
}

void HtmlTable::endRow()
{
    m_out += QLatin1String("</tr>");
}

void HtmlTable::totals(TotalsLabel label, const QStringList& values)
{
    switch (label) {
    case TotalsLabel::Single:
        // Each label variant ends by opening the cell of the first value, which the join below
        // fills and closes.
        m_out += QStringLiteral("<tr align=center><td><B>Итого:</B></td><td>");
        break;
    case TotalsLabel::SummarySpan:
        m_out += QStringLiteral("<tr align=center><td  colspan=\"2\"><B>Итого:</B></td><td>");
        break;
    case TotalsLabel::DetailSpan:
        m_out += QStringLiteral("<tr align=center><td colspan=2><B>Итого:</B></td><td>");
        break;
    }
    QStringList escaped;
    for (const QString& v : values)
        escaped << htmlEscape(v);
    // Joining with cell boundaries writes one cell per value; an empty list still leaves one empty
    // cell.
    m_out += escaped.join(QLatin1String("</td><td>")) + QLatin1String("</td></tr>");
}

void HtmlTable::close(bool lineBreak)
{
    // With lineBreak set, a <Br> follows the table.
    m_out += lineBreak ? QLatin1String("</Table><Br>") : QLatin1String("</Table>");
}

} // namespace zarvum
