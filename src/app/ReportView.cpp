#include "app/ReportView.h"

#include "app/PagedBrowser.h"
#include "app/WindowParts.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace zarvum {

ReportView::ReportView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet1"));
    auto* viewLayout = new QVBoxLayout(this);
    viewLayout->setContentsMargins(2, 2, 2, 2);
    WebBrowser = named(new PagedBrowser, QStringLiteral("WebBrowser"));
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);
    // The page's own style sheet asks for blue links without underline; the
    // view's default says so too, for the links that style does not reach.
    WebBrowser->document()->setDefaultStyleSheet(QStringLiteral("a { color: blue; text-decoration: none; }"));
    QPalette white = WebBrowser->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    WebBrowser->setPalette(white);
    viewLayout->addWidget(WebBrowser);

    connect(WebBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (const std::optional<Link> link = parseHref(url.toString(QUrl::FullyEncoded)))
            emit linkFollowed(*link);
    });
    connect(WebBrowser, &QTextBrowser::highlighted, this,
            [this](const QUrl& url) { emit linkHovered(url.toString(QUrl::FullyEncoded)); });
}

QString ReportView::pageTitle() const
{
    for (QTextBlock block = WebBrowser->document()->begin(); block.isValid(); block = block.next()) {
        // An image (a chart) stands in the text as one replacement character.
        const QString line = block.text().remove(QChar::ObjectReplacementCharacter).simplified();
        if (!line.isEmpty())
            return line;
    }
    return QStringLiteral("Zarvum");
}

void ReportView::showPage(const QString& page)
{
    const BusyCursor busy;
    m_shownPage = page;
    WebBrowser->showPage(page, m_chartImages);
}

} // namespace zarvum
