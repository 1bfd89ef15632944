#include "reports/Link.h"

#include "reports/DetailPage.h"

#include <QByteArray>

namespace zarvum {

QString makeHref(const QString& code, const QString& value)
{
    // Only unreserved characters stay as they are, so the view sees a plain
    // relative path: no scheme, no query, no fragment, no "/" to resolve.
    return code + QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

std::optional<Link> parseHref(const QString& href)
{
    if (href.isEmpty())
        return std::nullopt;
    const qsizetype codeLength = linkCodeLength(href.front());
    Link link;
    link.code = href.left(codeLength);
    link.value = QString::fromUtf8(QByteArray::fromPercentEncoding(href.mid(codeLength).toUtf8()));
    return link;
}

} // namespace zarvum
