#pragma once

#include "common/Error.h"
#include "common/LogKind.h"
#include "common/ResumeMethod.h"
#include "common/ResumeState.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zarvum {

class Database;

struct ImportOptions {
    LogKind kind = LogKind::Web;
    QString path;
    bool resume = true; // the answer to the resume question
    ResumeMethod method = ResumeMethod::Time;
    // With resume false for a file the database already holds: true only once
    // the user has confirmed a second copy of its lines (otherwise runImport
    // refuses, so a whole second copy never comes from one answer).
    bool again = false;
    // The mirror of where the last import of this log ended, as the settings
    // file holds it: read only for a database filled before the ledger
    // existed, and for the last record's time when nothing new was read.
    ResumeState stored;
    // Stores the new mirror after the commit (the caller writes it to the
    // settings file). It runs under the log's lock, so that of two imports
    // committing one after the other the later one writes last. An Error it
    // throws loses nothing: it becomes ImportSummary::settingsError.
    std::function<void(const ResumeState&)> storeResumeState;
    // A test seam: runs after the commit, before the new state is stored
    // (a crash there must lose and double nothing).
    std::function<void()> afterCommit;
    // Asked between blocks of lines while the file is read (as often as the
    // progress is reported); true stops the import: runImport rolls it back
    // and throws ImportStopped.
    std::function<bool()> stopRequested;
};

// An import stopped on request (ImportOptions::stopRequested): rolled back,
// nothing of it stored, the ledger and the resume state as they were. Its
// message says so in Russian; a caller that asked for the stop may show its
// own words instead.
class ImportStopped : public Error {
public:
    using Error::Error;
};

struct ImportSummary {
    qint64 linesRead = 0;
    qint64 stored = 0;               // lines stored
    qint64 extraRows = 0;            // rows beyond one per stored line: a mail line naming several recipients
    qint64 skipped = 0;              // lines that are not log lines
    QList<qint64> firstSkippedLines; // 1-based line numbers, the first few
    QString endTime;                 // the date-time text of the latest stored line
    qint64 endOffset = 0;            // after the last complete line read
    // The number of the file's last line when it has no line end yet: it may
    // still be being written, and waits for the next import.
    qint64 unfinishedLine = 0;
    QString predecessorPath; // a rotated log whose unread tail was read first
    qint64 predecessorStored = 0;
    // Renamed logs new to the database, written since the last import (the
    // log was renamed more than once), read whole: path and lines stored.
    QList<QPair<QString, qint64>> renamedBetween;
    // The log at its path is a new file, and the file imported last is not
    // beside it: what was written to that file since may be missing.
    bool predecessorMissing = false;
    // The new mirror of the resume state, set when this import recorded new
    // lines (and handed to storeResumeState).
    std::optional<ResumeState> resumeState;
    // Not empty when the rows are committed but the settings file (the
    // mirror of the resume state) could not be written.
    QString settingsError;
    // Lines of the mail log passed over by design, by kind: a message counts
    // once, at its reception.
    qint64 passedOverDelivery = 0;  // "Sent:" lines
    qint64 passedOverServices = 0;  // DSN, List and other services
    qint64 passedOverNoAddress = 0; // no sender or recipient
    qint64 passedOverOther = 0;     // other markers, empty lines
};

// What the database already holds of a file: found when its head matches an
// import of the ledger.
struct PreviousImport {
    bool found = false;
    qint64 lines = 0; // stored from it in all
    QDateTime importedAt;
};

// bytesRead of bytesTotal of the file; called often enough to keep a window
// painted (the window processes its events in it).
using ImportProgress = std::function<void(qint64 bytesRead, qint64 bytesTotal)>;

// Throws Error with a clear Russian message when the path is empty or names
// no readable file (a missing file, a folder, no permission). The window calls
// it before it asks the resume question.
void checkLogFile(const QString& path);

// One whole import. Where the last import of this file ended is read from the
// ledger of the database (table imported_ranges): a file is known by its head
// (the first 4 KiB), so a rotated or another file is read from its start and
// the same file continues where it ended, by byte offset or by the instant of
// its last stored line and how many lines of that second were stored. The new
// lines and the ledger record are committed in one transaction; afterwards the
// new resume state is handed to options.storeResumeState as a mirror. A
// database filled before the ledger existed is taken over once from
// options.stored. On any error nothing is stored; throws Error, also for a
// file in which no line is a line of this log, and ImportStopped when
// options.stopRequested asked to stop before the commit.
ImportSummary runImport(Database& db, const ImportOptions& options, const ImportProgress& progress = {});

// What the ledger knows of the file (for the question before a whole second
// copy). Throws Error for a file that cannot be read.
PreviousImport previousImport(Database& db, LogKind kind, const QString& path);
// «Этот журнал уже загружен (… строк, дата).» and the question with
// « Загрузить его ещё раз?» after it.
QString alreadyLoadedText(const PreviousImport& previous);
QString alreadyLoadedQuestion(const PreviousImport& previous);

// The message shown at the end of an import: lines stored, lines skipped and
// the numbers of the first skipped lines, then importDetailsText().
QString importSummaryMessage(const ImportSummary& summary);

// What else a user needs to tie the lines of the file to the rows: the extra
// rows of mail lines naming several recipients, and the lines passed over by
// kind; one line each, empty when there is neither.
QString importDetailsText(const ImportSummary& summary);
// What the import did about files the log was renamed to, for a message;
// empty when the log was not renamed.
QString renamedLogText(const ImportSummary& summary);

// Empties the table of the log and its ledger records in one transaction. The
// caller then stores ResumeState::cleared() as the log's mirror.
void clearLog(Database& db, LogKind kind);

} // namespace zarvum
