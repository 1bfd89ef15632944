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
    return WideSum(number(field + QLatin1String("Hi"))) * (WideSum(1) << 32) + number(field + QLatin1String("Lo"));
}

QString sizeSum(const QString& column, const QString& alias)
{
    return QStringLiteral("Sum(%1 >> 32) AS %2Hi, Sum(%1 & 4294967295) AS %2Lo").arg(column, alias);
}

bool GroupedRowsReader::next()
{
    return ++m_row < m_rows.rows.size();
}

const QVariant& GroupedRowsReader::field(const QString& name) const
{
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
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    try {
        return parseSize(v.toString());
    } catch (const Error&) {
        // The field's name only on the way out: this runs for every row.
        throw Error(notAnIntegerText(v.toString(), QStringLiteral("Значение поля %1").arg(name), QStringLiteral("в базе данных")));
    }
}

double Prices::forDirection(const QString& direction)
{
    const bool in = direction == QLatin1String("in");
    std::optional<double>& price = in ? m_in : m_out;
    if (!price)
        price = parsePrice(in ? m_request.priceIn : m_request.priceOut, priceCaption(in),
                           m_request.pricesFile.isEmpty() ? QStringLiteral("на странице «Настройки»")
                                                          : inSettingsFile(m_request.pricesFile, Settings::priceKey(in)));
    return *price;
}

namespace {

// Long addresses get a blank after their 54th character so that the cell can
// wrap; shorter ones get it at the end.
QString wrappedUrl(const QString& url)
{
    constexpr qsizetype kWrapAt = 54;
    return url.size() <= kWrapAt ? url + QLatin1Char(' ') : url.left(kWrapAt) + QLatin1Char(' ') + url.mid(kWrapAt);
}

QString monthLabel(const ReportRows& rows, const TableFields& f)
{
    return monthNameRu(int(rows.number(f.month))) + QLatin1Char(' ') + rows.text(f.year);
}

} // namespace

void writeTable(QString& out, const TableSpec& layout, ReportRows& rows, Prices& prices, const QLocale& locale)
{
    HtmlTable table(out);
    out += layout.titleHtml;
    table.open(layout.headers);

    const TableFields& f = layout.fields;
    qint64 countTotal = 0;
    WideSum sizeTotal = 0;
    WideSum costTotal = 0; // thousandths of a rouble, as the rows show them
    while (rows.next()) {
        const WideSum size = rows.size(f.size);
        if (layout.skipEmpty && size < 1)
            continue;
        std::optional<QString> cost;
        const auto costText = [&] {
            if (!cost)
                cost = formatCost(size, prices.forDirection(layout.direction), locale);
            return *cost;
        };
        table.beginRow();
        for (const CellSpec& c : layout.cells) {
            QString shown;
            switch (c.shows) {
            case CellSpec::Shows::Field:
                shown = rows.text(c.field);
                break;
            case CellSpec::Shows::TrimmedField:
                shown = rows.text(c.field).trimmed();
                break;
            case CellSpec::Shows::Count:
                shown = QString::number(rows.number(f.count));
                break;
            case CellSpec::Shows::Megabytes:
                shown = formatMegabytes(size, locale);
                break;
            case CellSpec::Shows::Bytes:
                shown = wideText(size);
                break;
            case CellSpec::Shows::Cost:
                shown = costText();
                break;
            case CellSpec::Shows::MonthLabel:
                shown = monthLabel(rows, f);
                break;
            case CellSpec::Shows::DayLabel:
                shown = rows.text(f.day) + QLatin1Char(' ') + monthLabel(rows, f);
                break;
            case CellSpec::Shows::WrappedUrl:
                shown = wrappedUrl(rows.text(c.field));
                break;
            }
            switch (c.linkValue) {
            case CellSpec::LinkValue::None:
                table.cell(shown);
                break;
            case CellSpec::LinkValue::Field:
                table.linkCell(c.linkCode, rows.text(c.linkField), shown);
                break;
            case CellSpec::LinkValue::MonthPattern:
                table.linkCell(c.linkCode, monthLogPattern(int(rows.number(f.month))) + rows.text(f.year), shown);
                break;
            }
        }
        table.endRow();
        if (!f.count.isEmpty())
            countTotal += rows.number(f.count);
        sizeTotal += size;
        costTotal += costThousandths(costText());
    }

    if (layout.totals != TableSpec::Totals::None) {
        QStringList values;
        if (!f.count.isEmpty())
            values << QString::number(countTotal);
        values << formatMegabytes(sizeTotal, locale);
        values << (layout.totals == TableSpec::Totals::General ? formatGeneral(costTotal, locale) : formatTotalCost(costTotal, locale));
        table.totals(layout.totalsLabel, values);
    }
    table.close(layout.lineBreak);
}

} // namespace zarvum
