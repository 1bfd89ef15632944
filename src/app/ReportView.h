#pragma once

#include "reports/Link.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace zarvum {

class PagedBrowser;

// The page «Результаты анализа»: the view of a report page and what it
// shows. A followed link and the link under the pointer are handed on as
// signals; the view never navigates by itself.
class ReportView : public QWidget {
    Q_OBJECT
public:
    explicit ReportView(QWidget* parent = nullptr);

    // Shows a page (as the history keeps it) from its top; a long page is
    // given to the view in parts as the reader scrolls, the first screen under
    // the wait cursor.
    void showPage(const QString& page);
    // The page text the view shows.
    QString currentPage() const { return m_shownPage; }
    // The page's heading as one line (its first line of text), the name a
    // print job carries; the program's name for a page without text.
    QString pageTitle() const;
    // The chart images the pages of the summary last built refer to, by name.
    void setChartImages(QHash<QString, QImage> images) { m_chartImages = std::move(images); }
    PagedBrowser* browser() const { return WebBrowser; }

signals:
    void linkFollowed(const zarvum::Link& link);
    // The address under the pointer, empty when it leaves a link.
    void linkHovered(const QString& href);

private:
    QString m_shownPage;
    QHash<QString, QImage> m_chartImages;
    PagedBrowser* WebBrowser = nullptr;
};

} // namespace zarvum
