#pragma once

#include "reports/ReportRequest.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zarvum {

// A piece of a WHERE clause and the values for its "?" placeholders, in
// order. Values never enter the SQL text.
struct SqlFilter {
    QString sql;
    QVariantList binds;

    // Joins with AND; an empty side leaves the other as it is.
    SqlFilter& operator&=(const SqlFilter& other);
    friend SqlFilter operator&&(SqlFilter a, const SqlFilter& b) { return a &= b; }
    // " WHERE <sql>", or nothing for an empty filter.
    QString whereClause() const;
};

// The period, both days included: UDatka between the day stamps of the two
// dates.
SqlFilter periodFilter(QDate start, QDate end);

// Rows whose column equals one of the users. No user gives a filter that no
// row passes.
SqlFilter userFilter(const QString& column, const QStringList& users);

// The column equals the value exactly.
SqlFilter equalsFilter(const QString& column, const QString& value);

// The column holds the value anywhere (contains = true) or begins with it,
// ignoring letter case; %, _ and every other character of the value match
// only themselves. negate turns it into "does not".
SqlFilter likeFilter(const QString& column, const QString& value, bool contains, bool negate = false);

// The items of the list of sites that are not charged: the texts before each
// ";", trimmed of blanks and line breaks, empty items dropped; text after the
// last ";" is not an item.
QStringList siteListItems(const QString& siteList);

// Leaves out the rows whose site begins with an item of the request's site
// list, both compared case-folded; empty when the list is switched off or
// holds no item. A row without a site is left out whenever the list holds an
// item.
SqlFilter siteExclusion(const ReportRequest& request);

// The rows of one site: the site equals the value, compared case-folded.
SqlFilter siteFilter(const QString& site);

} // namespace zarvum
