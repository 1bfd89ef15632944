#pragma once

#include "common/LogKind.h"

#include <QList>
#include <QString>

#include <functional>

namespace zarvum {

class Database;

// The two ways an import answered "Yes" to "Выполнить докачку ..." finds where
// the previous import stopped; one setting (CheckTipNumber) for both logs.
enum class ResumeMethod {
    Offset, // "Запоминать номер строки": after the byte offset where the last import ended
    Time,   // "Найти строку по дате и времени": after the line with the remembered date-time text
};

struct ImportOptions {
    LogKind kind = LogKind::Web;
    QString path;
    bool resume = true; // the answer to the resume question
    ResumeMethod method = ResumeMethod::Time;
};

struct ImportSummary {
    qint64 linesRead = 0;
    qint64 stored = 0;               // lines stored
    qint64 extraRows = 0;            // rows beyond one per stored line: a mail line naming several recipients
    qint64 skipped = 0;              // lines that are not log lines
    QList<qint64> firstSkippedLines; // 1-based line numbers, the first few
    QString endTime;                 // the new resume time stamp
    // Lines of the mail log passed over by design, by kind: a message counts
    // once, at its reception.
    qint64 passedOverDelivery = 0;  // "Sent:" lines
    qint64 passedOverServices = 0;  // DSN, List and other services
    qint64 passedOverNoAddress = 0; // no sender or recipient
    qint64 passedOverOther = 0;     // other markers, empty lines
};

// bytesRead of bytesTotal of the file; called often enough to keep a window
// painted (the window processes its events in it).
using ImportProgress = std::function<void(qint64 bytesRead, qint64 bytesTotal)>;

// Throws Error with a clear Russian message when the path is empty or names
// no readable file (a missing file, a folder, no permission). The window calls
// it before it asks the resume question.
void checkLogFile(const QString& path);

// One whole import: reads the resume keys of the log from the settings file,
// stores the new lines in one transaction and, when it is committed, writes the
// keys of the log (EndHttp/EndTimeHttp/EndHttpOffset or the Mail ones). On any
// error nothing is stored and the keys stay as they were; throws Error.
ImportSummary runImport(Database& db, const QString& iniPath, const ImportOptions& options, const ImportProgress& progress = {});

// The message shown at the end of an import: lines stored, lines skipped and
// the numbers of the first skipped lines, then importDetailsText().
QString importSummaryMessage(const ImportSummary& summary);

// What else a user needs to tie the lines of the file to the rows: the extra
// rows of mail lines naming several recipients, and the lines passed over by
// kind; one line each, empty when there is neither.
QString importDetailsText(const ImportSummary& summary);

// Empties the table of the log and resets its resume keys (position "0", the
// empty time stamp, no byte offset).
void clearLog(Database& db, const QString& iniPath, LogKind kind);

} // namespace zarvum
