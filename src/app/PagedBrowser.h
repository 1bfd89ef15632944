#pragma once

#include "viewer/ViewMarkup.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QTextBrowser>

#include <functional>
#include <optional>

class QPagedPaintDevice;

namespace zarvum {

// The report view. A page is given to it whole, but it shows the page in
// parts: the first few hundred rows at once, and the next part each time the
// reader comes within a few screens of the end of what is shown (scrolling,
// paging, dragging the scroll bar down); End brings all of them, one by one. Laying out a page of tens
// of thousands of rows at once would freeze the window for many seconds; a
// part takes a small fraction of a second. Printing always prints the whole
// page.
class PagedBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit PagedBrowser(QWidget* parent = nullptr);

    // Shows the page from its top; images: what the page's <img> names refer to.
    void showPage(const QString& page, const QHash<QString, QImage>& images = {});
    // What printing the page needs, copied, so that it can be laid out and
    // printed in another thread while the window goes on.
    struct Printable {
        QString page;
        QHash<QString, QImage> images;
        QFont font;
        QString styleSheet;
    };
    Printable printable() const;
    // What a print run tells and asks while it goes, in the printing thread;
    // either may be empty. sheetsDone(done, sheets): once the page is laid
    // out (0 of all its sheets) and after each sheet. stopRequested: asked
    // between steps of the layout and between sheets.
    struct PrintControl {
        std::function<void(int done, int sheets)> sheetsDone;
        std::function<bool()> stopRequested;
    };
    // How far a print run went.
    enum class Printed {
        Whole,   // every sheet, or as far as the printer took them: its state tells
        Nothing, // stopped while laying out: the printer was not opened (no file, no job)
        Part,    // stopped between sheets: a QPrinter's job aborted (QPrinter::abort(),
                 // which not every print system honours), a PDF file holds the sheets so far
    };
    // Lays out the whole page and prints it sheet by sheet, as
    // QTextDocument::print does (2 cm margins, the page number at the foot of
    // each sheet); may run in any thread.
    static Printed print(const Printable& page, QPagedPaintDevice* printer, const PrintControl& control = {});
    // Prints the whole page, however much of it the view holds yet.
    void printPage(QPagedPaintDevice* printer) const;

    // Whether parts of the page are still to come, and adds the next one.
    bool hasMoreParts() const { return m_parts && !m_parts->atEnd(); }
    void showNextPart();

    // Rows per part: the first part, and each further one.
    static constexpr int kFirstRows = 500;
    static constexpr int kMoreRows = 500;
    // How many pixels a page may be wider than the view without a
    // horizontal scroll bar.
    static constexpr int kWidthSlack = 2;

    // Whether End is still bringing the parts up to the last row.
    bool goingToEnd() const { return m_toEnd; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // End (or Ctrl+End) goes to the last row of the page: the parts are added
    // one after another, the window answering between them, and the view
    // kept at the bottom of what it holds; any other key, the wheel or a
    // click stops it where the reader is.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void stepToEnd();
    void queueStepToEnd();
    // Adds a part, later in the event loop, when the bottom of the viewport
    // is near the end of what the view holds.
    void followReader();
    bool nearEnd() const;
    // Shows the horizontal scroll bar only for a page that overflows the
    // view by more than kWidthSlack pixels.
    void fitWidth(int overflow);

    QString m_page;
    QHash<QString, QImage> m_images;
    std::optional<ViewParts> m_parts;
    bool m_partQueued = false;
    bool m_toEnd = false;
    bool m_stepQueued = false;
};

} // namespace zarvum
