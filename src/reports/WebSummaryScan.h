#pragma once

#include "reports/ReportSection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>

namespace zarvum {

class Database;
struct ReportRequest;
struct SqlFilter;

// The rows of the four web summary tables (per user, per client address, per
// month, per site) exactly as their grouped statements give them (the same
// groups, sums and order) but computed in one pass over the period's rows,
// with the user and site conditions decided once per distinct user and site.
// Sums are exact whatever their size. Gives nothing when the data holds what
// the pass does not reproduce exactly (a size that is not a whole number, a
// binary value); the caller then runs the statements.
using WebSummaryRows = std::array<std::unique_ptr<ReportRows>, 4>;
std::optional<WebSummaryRows> scanWebSummary(Database& db, const ReportRequest& request);

// The texts of SELECT DISTINCT column FROM table WHERE filter, in order of
// first appearance (NULL read as the empty text), found in one pass without
// the engine's sorting.
QStringList scanDistinct(Database& db, const QString& column, const QString& table, const SqlFilter& filter);

} // namespace zarvum
