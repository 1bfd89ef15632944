#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace zarvum {

// The page text as the report view is given it, so that it looks as a web
// browser shows the page: the view aligns table cells only by their own
// align attribute, so a row's alignment (<tr align=center>) is handed down
// to each of its cells that has none of its own. The page history keeps the
// text as it was built; only the view sees this form.
QString markupForView(const QString& page);

// The same view text of a page, cut into consecutive parts, so that a long
// page reaches the view a part at a time: the view lays out and shows what it
// has been given in a fraction of a second, where the whole text of a page of
// tens of thousands of rows would keep it busy for many seconds. A part ends
// where a table ends (one the page has, or one of the consecutive tables a
// long table is shown as), never inside a row, so every part is text the view
// reads on its own, and the parts joined are markupForView(page). The page is
// read only as far as the parts asked for so far, so the first part of a
// huge page costs what its own rows cost.
class ViewParts {
public:
    explicit ViewParts(QString page);

    // The next part, holding at least `rows` table rows (a few hundred more
    // at most, to the end of the table they fall in) or the rest of the page;
    // empty once atEnd().
    QString next(int rows);
    bool atEnd() const { return m_copied >= m_page.size() && m_reopen.isEmpty(); }
    // Characters of the page handed out so far, and in all.
    qsizetype done() const { return m_copied; }
    qsizetype total() const { return m_page.size(); }

private:
    QString m_page;
    qsizetype m_copied = 0;                 // the page is handed out up to here
    QRegularExpressionMatchIterator m_tags; // the page's table and row tags, in order
    QString m_reopen;                       // opens the next part: the table cut at the end of the last one
    QString m_openTag;                      // of the table being read
    QString m_headerRow;
    QList<int> m_widths;
    bool m_widthsKnown = false;
    int m_tableRows = 0;
    int m_depth = 0;
};

} // namespace zarvum
