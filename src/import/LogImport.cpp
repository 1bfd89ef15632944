// Temporary: the importer is being written; these entry points fail cleanly.
#include "import/LogImport.h"

#include "common/Error.h"

namespace zarvum {

void checkLogFile(const QString&) { throw Error(QStringLiteral("Загрузка логов ещё не готова")); }
ImportSummary runImport(Database&, const QString&, const ImportOptions&, const ImportProgress&) { throw Error(QStringLiteral("Загрузка логов ещё не готова")); }
QString importSummaryMessage(const ImportSummary&) { return {}; }
void clearLog(Database&, const QString&, LogKind) { throw Error(QStringLiteral("Очистка ещё не готова")); }

} // namespace zarvum
