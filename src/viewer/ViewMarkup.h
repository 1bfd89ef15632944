#pragma once

#include <QString>

namespace zarvum {

// The page text as the report view is given it, so that it looks as a web
// browser shows the page: the view aligns table cells only by their own
// align attribute, so a row's alignment (<tr align=center>) is handed down
// to each of its cells that has none of its own. The page history keeps the
// text as it was built; only the view sees this form.
QString markupForView(const QString& page);

} // namespace zarvum
