#include "app/PagedBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace zarvum {

namespace {

// How close to the end of what the view holds the reader may come before the
// next part is added, in text blocks (a table cell is a block, so this is a
// few hundred rows: several screens, so that a part is in place before the
// reader gets there when scrolling line by line or page by page).
constexpr int kBlocksAhead = 1500;

void addImages(QTextDocument* document, const QHash<QString, QImage>& images)
{
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        document->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
}

} // namespace

PagedBrowser::PagedBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followReader(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) { fitWidth(maximum); });
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { m_toEnd = false; });
}

void PagedBrowser::fitWidth(int overflow)
{
    // A table of the full width with its border comes out a pixel or two wider
    // than the view: a scroll bar for that would take a line of the view and
    // scroll nothing anyone could see. A page that is really wider keeps it.
    const Qt::ScrollBarPolicy policy = overflow > kWidthSlack ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (policy == Qt::ScrollBarAlwaysOff)
        horizontalScrollBar()->setValue(0);
    if (horizontalScrollBarPolicy() != policy)
        setHorizontalScrollBarPolicy(policy);
}

void PagedBrowser::showPage(const QString& page, const QHash<QString, QImage>& images)
{
    m_toEnd = false;
    m_page = page;
    m_images = images;
    m_parts.emplace(page);
    addImages(document(), m_images);
    setHtml(m_parts->next(kFirstRows));
    // The first screen is laid out now (under the caller's wait cursor) rather
    // than at the next paint; the rest of the part is laid out by the view in
    // the background, as far as it is seen.
    nearEnd();
    followReader();
}

void PagedBrowser::showNextPart()
{
    if (!hasMoreParts())
        return;
    const QString part = m_parts->next(kMoreRows);
    // Appended without moving the reader's place or selection.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertHtml(part);
}

PagedBrowser::Printable PagedBrowser::printable() const
{
    return Printable{m_page, m_images, document()->defaultFont(), document()->defaultStyleSheet()};
}

void PagedBrowser::print(const Printable& page, QPagedPaintDevice* printer)
{
    // A document of its own, never the view's: the view holds only the parts
    // read so far, and it belongs to the window's thread.
    QTextDocument whole;
    whole.setDefaultFont(page.font);
    whole.setDefaultStyleSheet(page.styleSheet);
    addImages(&whole, page.images);
    whole.setHtml(markupForView(page.page));
    whole.print(printer);
}

void PagedBrowser::printPage(QPagedPaintDevice* printer) const
{
    print(printable(), printer);
}

void PagedBrowser::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    followReader();
}

void PagedBrowser::followReader()
{
    if (m_partQueued || !hasMoreParts())
        return;
    m_partQueued = true;
    // Not from inside the scroll bar's or the layout's own signal: the part
    // changes the document those are reporting on.
    QTimer::singleShot(0, this, [this] {
        m_partQueued = false;
        if (hasMoreParts() && nearEnd()) {
            showNextPart();
            followReader();
        }
    });
}

void PagedBrowser::keyPressEvent(QKeyEvent* event)
{
    m_toEnd = false;
    QTextBrowser::keyPressEvent(event);
    if (event->key() == Qt::Key_End && hasMoreParts()) {
        m_toEnd = true;
        queueStepToEnd();
    }
}

void PagedBrowser::queueStepToEnd()
{
    // One step waiting at a time, however often End is pressed.
    if (m_stepQueued)
        return;
    m_stepQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_stepQueued = false;
        stepToEnd();
    });
}

void PagedBrowser::wheelEvent(QWheelEvent* event)
{
    m_toEnd = false;
    QTextBrowser::wheelEvent(event);
}

void PagedBrowser::mousePressEvent(QMouseEvent* event)
{
    m_toEnd = false;
    QTextBrowser::mousePressEvent(event);
}

void PagedBrowser::stepToEnd()
{
    if (!m_toEnd)
        return;
    showNextPart();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    if (!hasMoreParts()) {
        m_toEnd = false;
        return;
    }
    // One part at a time, through the event loop: the window draws, and a
    // key or a click in between stops the run.
    queueStepToEnd();
}

bool PagedBrowser::nearEnd() const
{
    // Laying out only as far as the bottom of the viewport.
    const QPoint bottom(viewport()->width() / 2, viewport()->height() - 1);
    const int position = cursorForPosition(bottom).position();
    const QTextBlock block = document()->findBlock(position);
    return document()->blockCount() - block.blockNumber() < kBlocksAhead;
}

} // namespace zarvum
