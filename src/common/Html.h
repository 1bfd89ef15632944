#pragma once

#include <QString>

namespace zarvum {

// The one function through which text from logs, the database or the user
// enters report HTML: & < > " ' become entities.
QString htmlEscape(const QString& text);

} // namespace zarvum
