#pragma once

#include "common/Direction.h"
#include "reports/HtmlTable.h"
#include "reports/ReportFormat.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace zarvum {

class RowSet;
struct ReportRequest;

// The rows a report table is written from, read forward; fields by name.
class ReportRows {
public:
    virtual ~ReportRows() = default;
    virtual bool next() = 0;
    virtual QString text(const QString& field) const = 0;
    // Throws Error(notAnIntegerText(...)) naming the field for a field that is
    // not a whole number.
    virtual qint64 number(const QString& field) const = 0;
    // The field as the statement gives it; a null QVariant for NULL.
    virtual QVariant value(const QString& field) const = 0;
    // A sum of sizes given as the two fields of sizeSum(): <field>Hi * 2^32 +
    // <field>Lo. Throws Error as number() does.
    WideSum size(const QString& field) const;
};

// The select expressions of a sum of sizes named alias: "Sum(column >> 32) AS
// aliasHi, Sum(column & 4294967295) AS aliasLo". Each part stays far inside 64
// bits for any number of rows a database holds, where Sum(column) itself
// would overflow past 2^63; ReportRows::size() puts the two together.
QString sizeSum(const QString& column, const QString& alias);

// The rows of a database statement.
class RowSetRows : public ReportRows {
public:
    explicit RowSetRows(RowSet& rows)
        : m_rows(rows)
    {
    }
    bool next() override;
    QString text(const QString& field) const override;
    qint64 number(const QString& field) const override;
    QVariant value(const QString& field) const override;

private:
    RowSet& m_rows;
};

// The result rows of a grouped statement computed in memory: field names and
// the values of each row (a null QVariant where the statement gives NULL).
struct GroupedRows {
    QStringList fields;
    QList<QVariantList> rows;
};

// Reads GroupedRows as a statement's rows are read.
class GroupedRowsReader : public ReportRows {
public:
    explicit GroupedRowsReader(const GroupedRows& rows)
        : m_rows(rows)
    {
    }
    bool next() override;
    QString text(const QString& field) const override;
    qint64 number(const QString& field) const override;
    QVariant value(const QString& field) const override;

private:
    const QVariant& field(const QString& name) const;

    const GroupedRows& m_rows;
    qsizetype m_row = -1;
};

// The prices of a request, read when the first cost is written (an unreadable
// price stops the page only where a cost is shown).
class Prices {
public:
    explicit Prices(const ReportRequest& request)
        : m_request(request)
    {
    }
    // The price of a megabyte in that direction (incoming or outgoing).
    double forDirection(Direction direction);

private:
    const ReportRequest& m_request;
    std::optional<double> m_in;
    std::optional<double> m_out;
};

// One cell of a data row: what it shows and, optionally, where it links.
struct CellSpec {
    enum class Shows {
        Field,        // the field's text
        TrimmedField, // the field's text without surrounding blanks
        Count,        // the count field as a whole number
        Megabytes,    // the size field in megabytes
        Bytes,        // the size field in bytes
        Cost,         // the cost of the size field in the table's direction
        MonthLabel,   // "Январь 2007" from the month and year fields
        DayLabel,     // "5 Январь 2007" from the day, month and year fields
        WrappedUrl,   // the field with a blank after its 54th character
    };
    enum class LinkValue { None, Field, MonthPattern };

    Shows shows;
    QString field = {};
    QString linkCode = {};
    LinkValue linkValue = LinkValue::None;
    QString linkField = {};
};

// Field names a table reads besides those of its cells.
struct TableFields {
    QString size;
    QString count = {}; // empty: the table has no count column
    QString day = QStringLiteral("days");
    QString month = QStringLiteral("mounth1");
    QString year = QStringLiteral("Years");
};

// Everything that differs between the tables of the summary and detail pages.
struct TableSpec {
    enum class Totals { None, General, TwoDecimals };

    QString titleHtml; // written before the table as it stands
    QList<HtmlTable::Header> headers;
    QList<CellSpec> cells;
    TableFields fields;
    Direction direction = Direction::In; // web traffic takes the incoming price
    // Rows whose size is below 1 byte are neither shown nor counted.
    bool skipEmpty = false;
    Totals totals = Totals::General;
    HtmlTable::TotalsLabel totalsLabel = HtmlTable::TotalsLabel::Single;
    bool lineBreak = true;
};

// Writes one table: title, header, a row per input row, totals (count, size
// in megabytes, cost of the rounded row costs) and the end.
void writeTable(QString& out, const TableSpec& layout, ReportRows& rows, Prices& prices, const QLocale& locale);

} // namespace zarvum
