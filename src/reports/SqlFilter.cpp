#include "reports/SqlFilter.h"

#include "common/DayStamp.h"

namespace zarvum {

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// A LIKE pattern that matches the text literally, with "\" as the escape.
QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

SqlFilter& SqlFilter::operator&=(const SqlFilter& other)
{
    if (other.sql.isEmpty())
        return *this;
    sql = sql.isEmpty() ? other.sql : sql + QLatin1String(" AND ") + other.sql;
    binds += other.binds;
    return *this;
}

QString SqlFilter::whereClause() const
{
    return sql.isEmpty() ? QString() : QLatin1String(" WHERE ") + sql;
}

SqlFilter periodFilter(QDate start, QDate end)
{
    return {QStringLiteral("UDatka >= ? AND UDatka <= ?"), {dayStamp(start), dayStamp(end)}};
}

SqlFilter userFilter(const QString& column, const QStringList& users)
{
    if (users.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    SqlFilter f;
    QStringList marks;
    marks.reserve(users.size());
    for (const QString& user : users) {
        marks << QStringLiteral("?");
        f.binds << user;
    }
    f.sql = column + QLatin1String(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return f;
}

SqlFilter equalsFilter(const QString& column, const QString& value)
{
    return {column + QLatin1String(" = ?"), {value}};
}

SqlFilter likeFilter(const QString& column, const QString& value, bool contains, bool negate)
{
    const QString op = negate ? QStringLiteral(" NOT LIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'");
    const QString lead = contains ? QStringLiteral("%") : QString();
    // The engine's LIKE ignores the case of ASCII letters only; a value with
    // other letters is compared on the case-folded texts.
    if (isAscii(value))
        return {column + op, {lead + escapeLike(value) + QLatin1Char('%')}};
    return {QLatin1String("zfold(") + column + QLatin1Char(')') + op,
            {lead + escapeLike(value.toCaseFolded()) + QLatin1Char('%')}};
}

QStringList siteListItems(const QString& siteList)
{
    QStringList parts = siteList.split(QLatin1Char(';'));
    parts.removeLast(); // after the last ";": not an item
    QStringList items;
    for (const QString& part : parts) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

SqlFilter siteExclusion(const ReportRequest& request)
{
    SqlFilter f;
    if (!request.siteListActive)
        return f;
    // Sites compare case-folded everywhere, so whether a site is charged
    // depends on its folded spelling alone, as its summary row does.
    for (const QString& item : siteListItems(request.siteList))
        f &= SqlFilter{QStringLiteral("zfold(Syte) NOT LIKE ? ESCAPE '\\'"),
                       {escapeLike(item.toCaseFolded()) + QLatin1Char('%')}};
    return f;
}

SqlFilter siteFilter(const QString& site)
{
    return {QStringLiteral("zfold(Syte) = ?"), {site.toCaseFolded()}};
}

} // namespace zarvum
