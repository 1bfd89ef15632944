// Temporary: the report builders are being written; these entry points fail cleanly.
#include "reports/Reports.h"

#include "common/Error.h"

namespace zarvum {

QString buildSummaryBody(Database&, const ReportRequest&) { throw Error(QStringLiteral("Отчёты ещё не готовы")); }
QString buildDetailBody(Database&, const ReportRequest&, const Link&) { return {}; }
QStringList selectionUsers(Database&, LogKind, QDate, QDate) { return {}; }

} // namespace zarvum
