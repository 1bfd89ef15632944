#pragma once

// The window's lists and links as a test reads and uses them: the texts of a
// list's items, and a user's way of following a link in the report view.

#include "reports/Link.h"

#include <QListWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <optional>

namespace zarvum::test {

// The texts of the list's items in list order, only the ticked ones when
// checkedOnly.
inline QStringList itemsOf(const QListWidget* list, bool checkedOnly = false)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
            items << list->item(i)->text();
    }
    return items;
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
