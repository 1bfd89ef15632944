#include "viewer/ViewMarkup.h"

#include <QRegularExpression>

namespace zarvum {

namespace {

// The value of an align attribute inside a tag's attribute text, or a null
// string.
QString alignOf(const QString& attributes)
{
    static const QRegularExpression align(QStringLiteral(R"re((?:^|\s)align\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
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

} // namespace

QString markupForView(const QString& page)
{
    static const QRegularExpression tag(QStringLiteral(R"(<(/?)(tr|td|th)\b([^>]*)>)"), QRegularExpression::CaseInsensitiveOption);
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
    out += QStringView(page).mid(copied);
    return out;
}

} // namespace zarvum
