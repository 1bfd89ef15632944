#pragma once

#include <QString>
#include <QStringList>

namespace zarvum {

// Writes the tables of report pages in their one fixed markup: the table
// tag, a header row on a yellow ground, centred data rows, a totals row and
// the table end (the heading above a table is the caller's). Every text
// handed in as a value is escaped here; only the markup of this class and
// ready-made header titles go in unescaped.
class HtmlTable {
public:
    struct Header {
        QString title;
        QString width; // "50%", or empty for a cell without width
    };

    // How the totals row opens: one label cell, or a label spanning the first
    // two columns (the summary and the detail pages spell the span
    // differently).
    enum class TotalsLabel { Single, SummarySpan, DetailSpan };

    explicit HtmlTable(QString& out)
        : m_out(out)
    {
    }

    void open(const QList<Header>& headers);

    void beginRow();
    void cell(const QString& text);
    // A cell whose shown text links to a detail page. The anchor is closed by
    // the end of its cell.
    void linkCell(const QString& code, const QString& value, const QString& shown);
    void endRow();

    void totals(TotalsLabel label, const QStringList& values);
    void close(bool lineBreak);

private:
    QString& m_out;
};

} // namespace zarvum
