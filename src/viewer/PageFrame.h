#pragma once

#include <QString>

namespace zarvum {

// The complete page for a body, declaring UTF-8 so that a saved or published
// page shows Cyrillic right in any browser: a white page whose links are blue without
// underline (black and underlined while pressed, light blue under the
// pointer), the body unchanged inside.
QString framePage(const QString& body);

// The style sheet framePage writes into every page.
QString pageStyleSheet();

// The same page with the style sheet in a file of its own, linked by a
// relative href, so that published pages share one copy of it.
QString framePageLinkingStyleSheet(const QString& body, const QString& styleSheetHref);

// The body of the home page ("Главная"), the first page after start-up.
QString homePageBody();

// The text of the status line for the link under the mouse pointer (its href
// as the page holds it): "Показать подробные сведения:  " followed by the
// decoded link value; the empty text when there is no link or its value is
// empty.
QString statusLineText(const QString& href);

} // namespace zarvum
