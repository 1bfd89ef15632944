#pragma once

#include "reports/ReportRequest.h"
#include "reports/Link.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zarvum {

class Database;

// Throws Error naming both dates when the period starts after it ends: such
// a period holds no day, and a report of it would show empty tables as if the
// logs were empty. The summary and every detail page check it, so the window
// and zarvum-cli show the same text.
void checkPeriod(QDate start, QDate end);

// The body of the summary page that "Сформировать" shows: the period line and
// the checked sections of the request's log type. Throws Error (a period that
// starts after it ends, an engine error, a price or size that does not
// convert); then no page is produced.
QString buildSummaryBody(Database& db, const ReportRequest& request);

// How the web tables of the summary are computed: in one pass over the
// period's rows (WebSummaryScan.h, the default) or by one grouped statement
// per section. Both give the same page; the second is the reference the
// first is checked and measured against.
enum class WebSummaryPlan { OnePass, Statements };
QString buildSummaryBodyWith(Database& db, const ReportRequest& request, WebSummaryPlan plan);

// The body of the detail page that a followed link opens. A code that does not
// belong to the request's log type, or no code at all, gives the empty body
// (the window still shows it as a page). Throws Error as above.
QString buildDetailBody(Database& db, const ReportRequest& request, const Link& link);

// Receives one detail page body for the link value it was built for.
using DetailBodySink = std::function<void(const QString& value, const QString& body)>;

// The detail pages of one link code for many values at once: for each value
// (duplicates once; a value as a link carries it, never a null text) the sink
// gets exactly the body buildDetailBody gives for that link, in no fixed
// order. The pages of users, addresses, sites and mailboxes come from one
// statement per code grouped by the page's value rather than one per page, so
// that thousands of pages cost a few passes over the period. Throws Error as
// above.
void buildDetailBodies(Database& db, const ReportRequest& request, const QString& code, const QStringList& values,
                       const DetailBodySink& sink);

// The user list of the selection panel for a log type and period (both days
// included): user names of the http table, or for mail every recipient of
// incoming mail followed by every sender of outgoing mail not yet listed
// (exact, case-sensitive comparison). Sorted by sortNames: the order every
// user list shows.
QStringList selectionUsers(Database& db, LogKind kind, QDate start, QDate end);

} // namespace zarvum
