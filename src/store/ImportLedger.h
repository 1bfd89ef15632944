#pragma once

#include "common/LogKind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zarvum {

class Database;

// One completed import of one log file: which file (its path and the identity
// of its head), which bytes of it were read, and where the last stored line
// stands in time. The rows of an import and its record are committed in one
// transaction, so the database always knows exactly what it holds.
struct LedgerRecord {
    LogKind kind = LogKind::Web;
    QString path;
    QByteArray headHash; // hex SHA-256 of the first headSize bytes; empty: a file that is known by no head
    qint64 headSize = 0; // up to ImportLedger::kHeadSize
    qint64 fileSize = 0; // when it was read
    qint64 startOffset = 0;
    qint64 endOffset = 0;       // after the last complete line read
    QString lastTime;           // date-time text of the latest stored line; empty when none
    qint64 lastInstant = 0;     // that line's instant (seconds, UTC where the line gives its zone)
    qint64 lastSecondCount = 0; // lines of the file stored at lastInstant
    qint64 stored = 0;
    qint64 skipped = 0;
    QString importedAt; // ISO 8601, UTC
};

// What the ledger holds for one file: the import that read furthest and the
// lines stored from it in all.
struct LedgerFile {
    LedgerRecord furthest;
    qint64 storedInAll = 0;
    QString lastImportedAt;
};

// The table imported_ranges of the log database. Plain SQL with bound values
// only, so that it runs on every engine the Database speaks.
class ImportLedger {
public:
    static constexpr qint64 kHeadSize = 4096;

    explicit ImportLedger(Database& db)
        : m_db(db)
    {
    }

    // Opens the database, which creates the table with the rest of its
    // schema when it is missing (on a server under the schema's lock: two
    // programs creating it at once would collide in the catalogue).
    void ensureTable();
    // The statement that creates the table when it is missing (store/ only).
    static const char* createStatement();

    // The record of the file whose head is `head` (the first bytes of the
    // file, up to kHeadSize): a record matches when its head hash equals the
    // hash of the same number of leading bytes.
    std::optional<LedgerFile> fileWithHead(LogKind kind, QByteArrayView head);
    // The most recent record of the log.
    std::optional<LedgerRecord> lastRecord(LogKind kind);
    bool hasRecords(LogKind kind);

    // Appends a record; call it inside the import's transaction.
    void append(const LedgerRecord& record);
    // Removes every record of the log (inside the transaction that empties
    // its table).
    void clear(LogKind kind);

    static QByteArray hashOf(QByteArrayView head);

private:
    Database& m_db;
};

} // namespace zarvum
