#pragma once

#include <QString>

#include <optional>

namespace zarvum {

// A report link: the code that selects the detail page (see DetailPage.h) and
// the value it is about (a user, a mailbox, a site, a month pattern such as
// "Jan/2007"). The code is kept as text: an href may carry a code no page
// has, which then opens the empty page.
struct Link {
    QString code;
    QString value;
    friend bool operator==(const Link&, const Link&) = default;
};

// The href of a link: the code followed by the value, percent-encoded as UTF-8
// (everything but A-Z a-z 0-9 - . _ ~), so that any value survives the trip
// through the view byte for byte.
QString makeHref(const QString& code, const QString& value);

// Reads an href back: the code takes as many characters as the codes of the
// pages that start with its first character (two for "4", one for the
// others); the rest is percent-decoded (an unencoded href such as "5user1" reads as
// well). Returns nothing for an empty href.
std::optional<Link> parseHref(const QString& href);

} // namespace zarvum
