#pragma once

#include <QString>

#include <optional>

namespace zarvum {

// A report link: the code that selects the detail page ("1", "2", "3", "41",
// "42", "5", "6", "7", "8") and the value it is about (a user, a mailbox, a
// site, a month pattern such as "Jan/2007").
struct Link {
    QString code;
    QString value;
    friend bool operator==(const Link&, const Link&) = default;
};

// The href of a link: the code followed by the value, percent-encoded as UTF-8
// (everything but A-Z a-z 0-9 - . _ ~), so that any value survives the trip
// through the view byte for byte.
QString makeHref(const QString& code, const QString& value);

// Reads an href back: codes starting with "4" take two characters, the others
// one; the rest is percent-decoded (an unencoded href such as "5user1" reads as
// well). Returns nothing for an empty href.
std::optional<Link> parseHref(const QString& href);

} // namespace zarvum
