#include "app/PagedBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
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

// The resolution the text layout takes a pixel size for (the screen's, as
// Qt's own printing of a document has it).
qreal screenDpi(Qt::Orientation orientation)
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(orientation == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
    return 100;
}

// Draws sheet `number` (from 1) of a document paginated into sheets of this
// size, and its number at numberAt.
void printSheet(QPainter& painter, const QTextDocument& document, const QRectF& sheet, int number,
                const QPointF& numberAt)
{
    painter.save();
    painter.translate(sheet.left(), sheet.top() - (number - 1) * sheet.height());
    const QRectF shown(0, (number - 1) * sheet.height(), sheet.width(), sheet.height());
    painter.setClipRect(shown);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = shown;
    // Black text on paper, whatever the desktop's colours.
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.setClipping(false);
    painter.setFont(QFont(document.defaultFont()));
    const QString text = QString::number(number);
    painter.drawText(qRound(numberAt.x() - painter.fontMetrics().horizontalAdvance(text)),
                     qRound(numberAt.y() + shown.top()), text);
    painter.restore();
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

PagedBrowser::Printed PagedBrowser::print(const Printable& page, QPagedPaintDevice* printer,
                                          const PrintControl& control)
{
    const auto stopRequested = [&control] { return control.stopRequested && control.stopRequested(); };
    // A document of its own, never the view's: the view holds only the parts
    // read so far, and it belongs to the window's thread.
    QTextDocument whole;
    whole.setDefaultFont(page.font);
    whole.setDefaultStyleSheet(page.styleSheet);
    addImages(&whole, page.images);
    whole.setHtml(markupForView(page.page));

    // Sheets as QTextDocument::print makes them, so that the paper looks as
    // before; done here because that call can neither be stopped nor tell
    // how far it is. A printer without margins gets 2 mm, ...
    if (printer->pageLayout().margins(QPageLayout::Millimeter).isNull())
        printer->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    // ... the text 2 cm inside the sheet, given in pixels of the screen
    // resolution the layout scales sizes from, and the sheet's number at its
    // foot, right-aligned under the text.
    const qreal screenDpiX = screenDpi(Qt::Horizontal);
    const qreal screenDpiY = screenDpi(Qt::Vertical);
    const int marginX = int((2 / 2.54) * screenDpiX);
    const int marginY = int((2 / 2.54) * screenDpiY);
    QTextFrameFormat frame = whole.rootFrame()->frameFormat();
    frame.setLeftMargin(marginX);
    frame.setRightMargin(marginX);
    frame.setTopMargin(marginY);
    frame.setBottomMargin(marginY);
    whole.rootFrame()->setFrameFormat(frame);
    QAbstractTextDocumentLayout* layout = whole.documentLayout();
    layout->setPaintDevice(printer);
    const QRectF sheet(0, 0, printer->width(), printer->height());
    const QPointF numberAt(sheet.width() - marginX * (printer->logicalDpiX() / screenDpiX),
                           sheet.height() - marginY * (printer->logicalDpiY() / screenDpiY) +
                               QFontMetrics(whole.defaultFont(), printer).ascent() + 5 * printer->logicalDpiY() / 72.0);
    whole.setPageSize(sheet.size());

    // Laid out before the printer is opened, so that a stop meanwhile leaves
    // no file and sends no job; in steps, to see a stop between them (a step
    // ends where the layout itself would pause: a long table is many).
    constexpr int kLayoutSteps = 200;
    const int length = whole.characterCount();
    for (int step = 1; step <= kLayoutSteps; ++step) {
        if (stopRequested())
            return Printed::Nothing;
        layout->blockBoundingRect(whole.findBlock(int(qint64(length - 1) * step / kLayoutSteps)));
    }
    const int sheets = whole.pageCount();
    if (stopRequested())
        return Printed::Nothing;
    if (control.sheetsDone)
        control.sheetsDone(0, sheets);

    QPainter painter(printer);
    // A printer or file that cannot be opened: the caller reads the state.
    if (!painter.isActive())
        return Printed::Whole;
    for (int number = 1; number <= sheets; ++number) {
        if (number > 1 && stopRequested()) {
            if (auto* job = dynamic_cast<QPrinter*>(printer))
                job->abort();
            return Printed::Part;
        }
        if (number > 1 && !printer->newPage())
            return Printed::Whole;
        printSheet(painter, whole, sheet, number, numberAt);
        if (control.sheetsDone)
            control.sheetsDone(number, sheets);
    }
    return Printed::Whole;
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
