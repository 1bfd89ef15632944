#pragma once

// Helpers of the end-to-end tests: where the sample logs are, what they
// cover, and a user's way of following a link in the report view.

#include "reports/Link.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <optional>

namespace zarvum::test {

// A sample log of the source tree (samples/http.log, samples/mail.log).
// ZARVUM_SAMPLES_DIR points the tests at other logs of the same kind.
inline QString samplePath(const QString& name)
{
    QString dir = qEnvironmentVariable("ZARVUM_SAMPLES_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("ZARVUM_SOURCE_DIR") + QStringLiteral("/samples");
    return QDir(dir).filePath(name);
}

// The days a log covers and the date-time text of its last line, as the log
// writes it ("11/Jun/2006:00:40:56" in the HTTP log, "11/Jun/2006 00:40:56"
// in the mail log).
struct LogSpan {
    QDate first;
    QDate last;
    QString lastStamp;
    qint64 bytes = 0;
};

inline LogSpan logSpan(const QString& path)
{
    LogSpan span;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return span;
    span.bytes = file.size();
    static const QRegularExpression stamp(QStringLiteral("[\\[](\\d\\d/[A-Z][a-z][a-z]/\\d{4})([: ]\\d\\d:\\d\\d:\\d\\d)"));
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine());
        const QRegularExpressionMatch m = stamp.match(line);
        if (!m.hasMatch())
            continue;
        const QDate day = QLocale::c().toDate(m.captured(1), QStringLiteral("dd/MMM/yyyy"));
        if (!span.first.isValid() || day < span.first)
            span.first = day;
        if (!span.last.isValid() || day > span.last)
            span.last = day;
        span.lastStamp = m.captured(1) + m.captured(2);
    }
    return span;
}

// The hrefs of the links the view shows, in page order.
inline QStringList anchorsOf(QTextBrowser* view)
{
    QStringList hrefs;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && (hrefs.isEmpty() || hrefs.last() != format.anchorHref()))
                hrefs << format.anchorHref();
        }
    }
    return hrefs;
}

// The links of the view with this code, in page order.
inline QList<Link> linksWithCode(QTextBrowser* view, const QString& code)
{
    QList<Link> links;
    for (const QString& href : anchorsOf(view)) {
        const std::optional<Link> link = parseHref(href);
        if (link && link->code == code)
            links << *link;
    }
    return links;
}

// Where the first character of the link with this href lies in the view's
// viewport, after scrolling it into sight; nothing when the page has no such
// link.
inline std::optional<QPoint> anchorPosition(QTextBrowser* view, const QString& href)
{
    QTextDocument* document = view->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            view->setTextCursor(cursor);
            view->ensureCursorVisible();
            const QRect before = view->cursorRect(cursor);
            cursor.setPosition(fragment.position() + 1);
            const QRect after = view->cursorRect(cursor);
            return QPoint((before.left() + after.left()) / 2, before.center().y());
        }
    }
    return std::nullopt;
}

// Points at the link and clicks it with the mouse, as a user does; false when
// the page shows no such link.
inline bool clickLink(QTextBrowser* view, const QString& href)
{
    const std::optional<QPoint> at = anchorPosition(view, href);
    if (!at)
        return false;
    QTest::mouseMove(view->viewport(), *at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *at);
    return true;
}

} // namespace zarvum::test
