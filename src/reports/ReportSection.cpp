/*
 * Writes one report table from a TableSpec: writeTable reads rows from a ReportRows source, lets
 * each CellSpec pick a cell's text and link, and adds up totals from the rows it shows. RowSetRows
 * passes reads through to a database row set, and GroupedRowsReader reads named fields of rows
 * already in memory. Size sums come from SQL as two halves built by sizeSum and joined again by
 * ReportRows::size, so sums past 2^63 keep their value. Prices parses each direction's price text
 * once and keeps it, and cost totals add the shown cost texts read back as thousandths.
 */
#include "reports/ReportSection.h"

#include "common/Error.h"
#include "common/ValueMessages.h"
#include "settings/Settings.h"
#include "reports/ReportFormat.h"
#include "reports/ReportRequest.h"
#include "store/Database.h"

namespace zarvum {

bool RowSetRows::next()
{
    return m_rows.next();
}
QString RowSetRows::text(const QString& field) const
{
    return m_rows.text(field);
}
qint64 RowSetRows::number(const QString& field) const
{
    return m_rows.number(field);
}
QVariant RowSetRows::value(const QString& field) const
{
    return m_rows.value(field);
}

WideSum ReportRows::size(const QString& field) const
{
    // Rebuilds the sum as Hi·2^32 + Lo. Two rows of 2^32+5 bytes give Hi 2 and Lo 10, hence
    // 8589934602; since each low term is below 2^32, the Lo sum stays in 64 bits far beyond the
    // point where the plain sum would overflow.
    return WideSum(number(field + QLatin1String("Hi"))) * (WideSum(1) << 32) + number(field + QLatin1String("Lo"));
}

QString sizeSum(const QString& column, const QString& alias)
{
    // sizeSum("size", "s") yields the columns sHi and sLo, which size("s") reads back.
    return QStringLiteral("Sum(%1 >> 32) AS %2Hi, Sum(%1 & 4294967295) AS %2Lo").arg(column, alias);
}

bool GroupedRowsReader::next()
{
    // Moves on first, then tests, so it returns false once the index passes the last row.
    return ++m_row < m_rows.rows.size();
}

const QVariant& GroupedRowsReader::field(const QString& name) const
{
    // Field names match without regard to case, by a scan for each read; an unknown name throws
    // and names the field.
    for (qsizetype i = 0; i < m_rows.fields.size(); ++i) {
        if (m_rows.fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_rows.rows[m_row][i];
    }
    throw Error(QStringLiteral("Поле «%1» не найдено в результате запроса").arg(name));
}

QVariant GroupedRowsReader::value(const QString& name) const
{
    return field(name);
}

QString GroupedRowsReader::text(const QString& name) const
{
    const QVariant& v = field(name);
    return v.isNull() ? QString() : v.toString();
}

qint64 GroupedRowsReader::number(const QString& name) const
{
    const QVariant& v = field(name);
    // A null field reads as 0, and integer types are taken directly.
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    try {
        // Any other value, such as text, is parsed as a whole number; a failure is thrown again
        // with this field's name in the message.
        return parseSize(v.toString());
    } catch (const Error&) {
        // The field's name only on the way out: this runs for every row.
        throw Error(notAnIntegerText(v.toString(), QStringLiteral("Значение поля %1").arg(name),
                                     QStringLiteral("в базе данных")));
    }
}

double Prices::forDirection(Direction direction)
{
    const bool in = direction == Direction::In;
    std::optional<double>& price = in ? m_in : m_out;
    // The price text is parsed only the first time a direction is asked for, and then kept. A
    // price that is not a number throws with the settings page as the place, or the settings file
    // and key when the prices came from zarvum-cli.
    if (!price)
        price = parsePrice(in ? m_request.priceIn : m_request.priceOut, priceCaption(in),
                           m_request.pricesFile.isEmpty()
                               ? QStringLiteral("на странице «Настройки»")
                               : inSettingsFile(m_request.pricesFile, Settings::priceKey(in)));
    return *price;
}

namespace {

// Long addresses get a blank after their 54th character so that the cell can
// wrap; shorter ones get it at the end.
QString wrappedUrl(const QString& url)
{
    constexpr qsizetype kWrapAt = 54;
    // A 60-character address becomes its first 54 characters, a blank, then the last 6.
    return url.size() <= kWrapAt ? url + QLatin1Char(' ') : url.left(kWrapAt) + QLatin1Char(' ') + url.mid(kWrapAt);
}

QString monthLabel(const ReportRows& rows, const TableFields& f)
{
    // The month number picks the Russian name, and the year text follows as stored, e.g. "Январь
    // 2007".
    return monthNameRu(int(rows.number(f.month))) + QLatin1Char(' ') + rows.text(f.year);
}

} // namespace

namespace {

// The cost of the current row, worked out when a cell or the totals first
// ask for it (a table without a cost column never reads a price).
class RowCost {
public:
    RowCost(WideSum size, Prices& prices, Direction direction, const QLocale& locale)
        : m_size(size)
        , m_prices(prices)
        , m_direction(direction)
        , m_locale(locale)
    {
    }
    const QString& text()
    {
        // Formats the cost once per row, so the cost cell and the totals read the same text.
        if (!m_text)
            m_text = formatCost(m_size, m_prices.forDirection(m_direction), m_locale);
        return *m_text;
    }

private:
    WideSum m_size;
    Prices& m_prices;
    Direction m_direction;
    const QLocale& m_locale;
    std::optional<QString> m_text;
};

// What one cell shows for the current row.
QString shownText(const CellSpec& c, const ReportRows& rows, const TableFields& f, WideSum size, RowCost& cost,
                  const QLocale& locale)
{
    switch (c.shows) {
    case CellSpec::Shows::Field:
        return rows.text(c.field);
    case CellSpec::Shows::TrimmedField:
        return rows.text(c.field).trimmed();
    case CellSpec::Shows::Count:
        return QString::number(rows.number(f.count));
    case CellSpec::Shows::Megabytes:
        return formatMegabytes(size, locale);
    case CellSpec::Shows::Bytes:
        return wideText(size);
    case CellSpec::Shows::Cost:
        return cost.text();
    case CellSpec::Shows::MonthLabel:
        return monthLabel(rows, f);
    case CellSpec::Shows::DayLabel:
        return rows.text(f.day) + QLatin1Char(' ') + monthLabel(rows, f);
    case CellSpec::Shows::WrappedUrl:
        return wrappedUrl(rows.text(c.field));
    }
    return {};
}

// The cell as it is, or as a link to the detail page its value opens.
void writeCell(HtmlTable& table, const CellSpec& c, const ReportRows& rows, const TableFields& f, const QString& shown)
{
    switch (c.linkValue) {
    case CellSpec::LinkValue::None:
        table.cell(shown);
        break;
    case CellSpec::LinkValue::Field:
        table.linkCell(c.linkCode, rows.text(c.linkField), shown);
        break;
    case CellSpec::LinkValue::MonthPattern:
        // The link value joins the log month pattern and the year, e.g. "Jan/" and "2007" give
        // "Jan/2007", as month links expect.
        table.linkCell(c.linkCode, monthLogPattern(int(rows.number(f.month))) + rows.text(f.year), shown);
        break;
    }
}

// What the totals row adds up: the rows shown, never the rows skipped.
struct TableTotals {
    qint64 count = 0;
    WideSum size = 0;
    WideSum cost = 0; // thousandths of a rouble, as the rows show them
};

void writeTotals(HtmlTable& table, const TableSpec& layout, const TableTotals& totals, const QLocale& locale)
{
    if (layout.totals == TableSpec::Totals::None)
        return;
    QStringList values;
    // A count total is written only when the table has a count field; the megabytes and the cost
    // always follow, in that order.
    if (!layout.fields.count.isEmpty())
        values << QString::number(totals.count);
    values << formatMegabytes(totals.size, locale);
    values << (layout.totals == TableSpec::Totals::General ? formatGeneral(totals.cost, locale)
                                                           : formatTotalCost(totals.cost, locale));
    table.totals(layout.totalsLabel, values);
}

} // namespace

void writeTable(QString& out, const TableSpec& layout, ReportRows& rows, Prices& prices, const QLocale& locale)
{
    HtmlTable table(out);
    out += layout.titleHtml;
    table.open(layout.headers);

    const TableFields& f = layout.fields;
    TableTotals totals;
    while (rows.next()) {
        const WideSum size = rows.size(f.size);
        // With skipEmpty set, rows whose size is zero or negative write nothing and add nothing to
        // the totals.
        if (layout.skipEmpty && size < 1)
            continue;
        RowCost cost(size, prices, layout.direction, locale);
        table.beginRow();
        for (const CellSpec& c : layout.cells)
            writeCell(table, c, rows, f, shownText(c, rows, f, size, cost, locale));
        table.endRow();
        if (!f.count.isEmpty())
            totals.count += rows.number(f.count);
        totals.size += size;
        // Adds the cost as shown, read back in thousandths, so the total equals the sum of the row
        // texts rather than of unrounded costs.
        totals.cost += costThousandths(cost.text());
    }
    writeTotals(table, layout, totals, locale);
    table.close(layout.lineBreak);
}

} // namespace zarvum
