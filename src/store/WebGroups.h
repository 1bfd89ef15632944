#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvum {

class Database;

__extension__ typedef __int128 GroupSum;

// One group of the web summary: a value (UTF-8 bytes; none for NULL) and the
// exact sum of its rows' sizes (a group of NULL sizes sums to 0).
struct TextGroup {
    std::optional<std::string> key;
    GroupSum sum = 0;
};

struct MonthGroup {
    std::optional<qint64> year; // Year(Datka), none where it gives NULL
    std::optional<qint64> month;
    GroupSum sum = 0;
};

// The groups of the four web summary tables, in no particular order.
struct WebGroups {
    std::vector<TextGroup> users;
    std::vector<TextGroup> addresses;
    std::vector<TextGroup> sites; // keyed by the case fold of the site
    std::vector<MonthGroup> months;
};

// Whether the rows of a site count, judged by its case fold (UTF-8; none for
// a row without a site).
using SiteJudge = std::function<bool(const std::optional<std::string_view>& folded)>;

// The web rows of `where` (a condition over http's Datka, UDatka, IPklient,
// Users and Syte with its values, empty for every row) whose user is exactly one of `users` and whose site `siteCharged`
// accepts, summed per user, client address, folded site and month, by the
// engine itself where that is faster than reading every row: on a server,
// where every row would have to cross the connection, two grouped statements
// (one per distinct site, judged here once each; one per user, address and
// day without the sites left out) send a few thousand rows instead, over the
// sums the imports keep where they are fresh (store/WebSums.h). None on
// an engine that reads its rows in one pass of the program faster (an SQLite
// file). Throws Error when a statement fails.
std::optional<WebGroups> groupWebRows(Database& db, const QString& where, const QVariantList& binds,
                                      const QStringList& users, const SiteJudge& siteCharged);

} // namespace zarvum
