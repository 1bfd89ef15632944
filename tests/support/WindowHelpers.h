#pragma once

// The window's lists and links as a test reads and uses them: the texts of a
// list's items, a user's way of following a link in the report view, and the
// faults of a layout a person would see.

#include "reports/Link.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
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

// Captions cut off, controls outside their parent and controls on top of
// each other, among the visible controls of the window's shown page.
inline QStringList layoutFaults(QWidget* window)
{
    QStringList faults;
    QHash<QWidget*, QList<QWidget*>> siblings;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || !w->parentWidget())
            continue;
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            caption = l->text();
        // A push button's own minimum is a style's habit, not its caption.
        const int needed = qobject_cast<QPushButton*>(w) ? w->fontMetrics().horizontalAdvance(caption) + 6
                                                         : w->minimumSizeHint().width();
        if (!caption.isEmpty() && w->width() < needed)
            faults
                << QStringLiteral("%1 «%2» cut off: %3 < %4").arg(w->objectName(), caption).arg(w->width()).arg(needed);
        if (auto* g = qobject_cast<QGroupBox*>(w); g && g->width() < g->fontMetrics().horizontalAdvance(g->title()) + 8)
            faults << QStringLiteral("%1 «%2» cut off").arg(g->objectName(), g->title());
        if (!w->parentWidget()->rect().contains(w->geometry()) && !qobject_cast<QScrollBar*>(w) &&
            !w->parentWidget()->inherits("QAbstractScrollArea"))
            faults << QStringLiteral("%1 (%2) leaves its parent")
                          .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QGroupBox*>(w) ||
            qobject_cast<QProgressBar*>(w) || qobject_cast<QPlainTextEdit*>(w))
            siblings[w->parentWidget()] << w;
    }
    for (const QList<QWidget*>& group : std::as_const(siblings)) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            for (qsizetype j = i + 1; j < group.size(); ++j) {
                if (group[i]->geometry().intersects(group[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2").arg(group[i]->objectName(), group[j]->objectName());
            }
        }
    }
    return faults;
}

// What is wrong with the refusals a field announced (a spy on its
// refused(QString) signal): none when refusal is empty, else exactly one whose
// message begins with it. Empty when all is as expected.
inline QString refusalFault(const QSignalSpy& refused, const QString& refusal)
{
    if (refusal.isEmpty())
        return refused.isEmpty() ? QString() : QStringLiteral("%1 refusals, none expected").arg(refused.count());
    if (refused.count() != 1)
        return QStringLiteral("%1 refusals, one expected").arg(refused.count());
    const QString message = refused.first().first().toString();
    return message.startsWith(refusal) ? QString() : QStringLiteral("refused with «%1»").arg(message);
}

} // namespace zarvum::test
