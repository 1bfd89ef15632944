#include "viewer/ViewMarkup.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <utility>

namespace zarvum {

namespace {

// The value of an align attribute inside a tag's attribute text, or a null
// string.
QString alignOf(const QString& attributes)
{
    static const QRegularExpression align(QStringLiteral(
                                              R"re((?:^|\s)align\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = align.match(attributes);
    if (!m.hasMatch())
        return {};
    for (int i = 1; i <= 3; ++i) {
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    }
    return {};
}

// A web browser gives a cell without a width at least the width of its
// longest word and narrows the cells with percentage widths to make room; the
// view instead squeezes such a cell to a letter or two when the percentages
// of its row add up to 100 or more. In such a row the percentages are scaled
// down so that every cell without a width keeps a tenth of the table.
QString leaveRoomForUnsizedCells(const QString& page)
{
    static const QRegularExpression sizedCell(QStringLiteral(R"(<td\b[^>]*\bwidth\s*=\s*["']?\d+%)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cell(QStringLiteral(R"(<td\b([^>]*)>)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression percent(QStringLiteral(R"(\bwidth\s*=\s*["']?(\d+)%)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    // One iterator: a fresh match from an offset checks the whole text again.
    auto sizedCells = sizedCell.globalMatch(page);
    while (sizedCells.hasNext()) {
        const QRegularExpressionMatch sized = sizedCells.next();
        if (sized.capturedStart() < from)
            continue;
        const qsizetype rowStart = page.lastIndexOf(QLatin1String("<tr"), sized.capturedStart(), Qt::CaseInsensitive);
        qsizetype rowEnd = page.indexOf(QLatin1String("</tr"), sized.capturedEnd(), Qt::CaseInsensitive);
        if (rowEnd < 0)
            rowEnd = page.size();
        from = rowEnd;
        if (rowStart < copied)
            continue;

        QString row = page.mid(rowStart, rowEnd - rowStart);
        struct Width {
            qsizetype at;
            qsizetype length;
            int value;
        };
        QList<Width> widths;
        int sum = 0;
        int unsized = 0;
        auto cells = cell.globalMatch(row);
        while (cells.hasNext()) {
            const QRegularExpressionMatch c = cells.next();
            const QRegularExpressionMatch w = percent.match(c.captured(1));
            if (!w.hasMatch()) {
                ++unsized;
                continue;
            }
            widths.append({c.capturedStart(1) + w.capturedStart(1), w.capturedLength(1), w.captured(1).toInt()});
            sum += widths.last().value;
        }
        if (unsized == 0 || sum < 100)
            continue;
        const int room = std::max(50, 100 - 10 * unsized);
        for (auto w = widths.crbegin(); w != widths.crend(); ++w)
            row.replace(w->at, w->length, QString::number(std::max(1, w->value * room / sum)));
        out += QStringView(page).mid(copied, rowStart - copied);
        out += row;
        copied = rowEnd;
    }
    if (copied == 0)
        return page;
    out += QStringView(page).mid(copied);
    return out;
}

// The view lays a table out whole before it shows any of it, at about a
// fifth of a millisecond a row: a site analysis of 20,000 rows would keep the
// window frozen for seconds, one of 80,000 rows for half a minute. Several
// consecutive tables are laid out only as far as they are seen, so a long
// table is shown as tables of kRowsPerTable rows, one after the other. The
// first row of each further table carries the column widths of the header
// row (or even widths where the header gives none) so that the columns line
// up as in one table. A row that spans columns (the totals) never starts a
// table.
constexpr int kRowsPerTable = 250;

QList<int> headerWidths(const QString& headerRow)
{
    static const QRegularExpression cell(QStringLiteral(R"(<td\b([^>]*)>)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression percent(QStringLiteral(R"(\bwidth\s*=\s*["']?(\d+)%)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<int> widths;
    int sized = 0;
    auto cells = cell.globalMatch(headerRow);
    while (cells.hasNext()) {
        const QRegularExpressionMatch w = percent.match(cells.next().captured(1));
        widths.append(w.hasMatch() ? w.captured(1).toInt() : 0);
        sized += w.hasMatch() ? 1 : 0;
    }
    if (sized == 0 && widths.size() > 1) {
        // The first column holds the names (sites, mailboxes), the others
        // short numbers.
        const int other = std::min(15, 50 / int(widths.size() - 1));
        for (qsizetype i = 1; i < widths.size(); ++i)
            widths[i] = other;
        widths[0] = 100 - other * int(widths.size() - 1);
    }
    return widths;
}

// The tag that opens a further table of a long one: the table's own tag,
// drawn up over the bottom border of the table before it, so that the seam
// is a line like any between two rows instead of a double one.
QString continuedTable(const QString& openTag)
{
    if (openTag.contains(QLatin1String("style"), Qt::CaseInsensitive))
        return openTag;
    // The tag begins "<table" in some case: the style goes right after it.
    QString tag = openTag;
    tag.insert(QLatin1String("<table").size(), QLatin1String(" style=\"margin-top:-2px\""));
    return tag;
}

QString withWidths(const QString& row, const QList<int>& widths)
{
    static const QRegularExpression cell(QStringLiteral(R"(<td\b([^>]*)>)"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype copied = 0;
    int column = 0;
    auto cells = cell.globalMatch(row);
    while (cells.hasNext()) {
        const QRegularExpressionMatch c = cells.next();
        const int width = column < widths.size() ? widths[column] : 0;
        ++column;
        if (width <= 0 || c.captured(1).contains(QLatin1String("width"), Qt::CaseInsensitive))
            continue;
        const qsizetype at = c.capturedStart(1);
        out += QStringView(row).mid(copied, at - copied);
        out += QStringLiteral(" width=%1%").arg(width);
        copied = at;
    }
    if (copied == 0)
        return row;
    out += QStringView(row).mid(copied);
    return out;
}

// The tags the cutting looks at: tables and their rows.
const QRegularExpression& tableOrRowTag()
{
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)(table|tr)\b[^>]*>)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return tag;
}

// The cell alignment of markupForView on a piece of the page that holds
// whole rows.
QString alignCells(const QString& piece)
{
    const QString page = leaveRoomForUnsizedCells(piece);
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)(tr|td|th)\b([^>]*)>)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(page.size() + page.size() / 8);
    QString rowAlign;
    qsizetype copied = 0;
    auto it = tag.globalMatch(page);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const QString attributes = m.captured(3);
        if (name == QLatin1String("tr")) {
            rowAlign = closing ? QString() : alignOf(attributes);
            continue;
        }
        if (closing || rowAlign.isEmpty() || !alignOf(attributes).isNull())
            continue;
        // "<td" + " align=center" + the rest of the tag.
        const qsizetype insertAt = m.capturedStart(2) + m.capturedLength(2);
        out += QStringView(page).mid(copied, insertAt - copied);
        out += QStringLiteral(" align=\"") + rowAlign + QLatin1Char('"');
        copied = insertAt;
    }
    if (copied == 0)
        return page;
    out += QStringView(page).mid(copied);
    return out;
}

} // namespace

// One iterator over the whole page: a fresh match from an offset would check
// the whole text for valid UTF-16 each time, which made cutting a page of
// 20,000 rows take a minute.
ViewParts::ViewParts(QString page)
    : m_page(std::move(page))
    , m_tags(tableOrRowTag().globalMatch(m_page))
{
}

QString ViewParts::next(int rows)
{
    if (atEnd())
        return {};
    QString out = std::exchange(m_reopen, QString());
    int partRows = 0;
    while (m_tags.hasNext()) {
        const QRegularExpressionMatch m = m_tags.next();
        const bool closing = !m.captured(1).isEmpty();
        const bool table = m.captured(2).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
        if (table) {
            m_openTag = closing ? QString() : m.captured(0);
            m_headerRow.clear();
            m_widthsKnown = false;
            m_tableRows = 0;
            m_depth = std::max(0, m_depth + (closing ? -1 : 1));
            // Cut where a table of the page ends, outside any other table.
            if (closing && m_depth == 0 && partRows >= rows) {
                out += QStringView(m_page).mid(m_copied, m.capturedEnd() - m_copied);
                m_copied = m.capturedEnd();
                return alignCells(out);
            }
            continue;
        }
        if (closing || m_openTag.isEmpty())
            continue;
        qsizetype rowEnd = m_page.indexOf(QLatin1String("</tr"), m.capturedEnd(), Qt::CaseInsensitive);
        if (rowEnd < 0)
            rowEnd = m_page.size();
        const QString row = m_page.mid(m.capturedStart(), rowEnd - m.capturedStart());
        if (m_tableRows == 0 && m_headerRow.isEmpty())
            m_headerRow = row;
        ++m_tableRows;
        if (m_tableRows <= kRowsPerTable || row.contains(QLatin1String("colspan"), Qt::CaseInsensitive)) {
            ++partRows;
            continue;
        }
        if (!m_widthsKnown) {
            m_widths = headerWidths(m_headerRow);
            m_widthsKnown = true;
        }
        out += QStringView(m_page).mid(m_copied, m.capturedStart() - m_copied);
        out += QLatin1String("</Table>");
        m_copied = rowEnd;
        m_tableRows = 1;
        const QString reopened = continuedTable(m_openTag) + withWidths(row, m_widths);
        if (partRows >= rows && m_depth <= 1) {
            m_reopen = reopened;
            return alignCells(out);
        }
        out += reopened;
        ++partRows;
    }
    out += QStringView(m_page).mid(m_copied);
    m_copied = m_page.size();
    return alignCells(out);
}

QString markupForView(const QString& page)
{
    ViewParts parts(page);
    return parts.next(std::numeric_limits<int>::max());
}

} // namespace zarvum
