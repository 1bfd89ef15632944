/*
 * Keeps the imported_ranges table, which records each finished import of a log file: its path, a
 * SHA-256 hash of its head, the byte range read and the time of the last stored line. fileWithHead
 * finds earlier imports of a file by hashing the current head at every head length the table holds
 * for that log. It then keeps the record that read furthest and totals the lines stored over all
 * matches. append numbers each record one above the highest number so far, and lastRecord takes
 * the most recent import by that number.
 */
#include "store/ImportLedger.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QList>

namespace zarvum {

namespace {

// BIGINT and TEXT mean the same on every engine; the import number orders the
// records without an engine's own auto-increment.
const char kCreate[] = "CREATE TABLE IF NOT EXISTS imported_ranges ("
                       " import_number BIGINT NOT NULL, log_kind TEXT NOT NULL, file_path TEXT NOT NULL,"
                       " head_hash TEXT NOT NULL, head_size BIGINT NOT NULL, file_size BIGINT NOT NULL,"
                       " start_offset BIGINT NOT NULL, end_offset BIGINT NOT NULL,"
                       " last_time TEXT NOT NULL, last_instant BIGINT NOT NULL, last_second_count BIGINT NOT NULL,"
                       " lines_stored BIGINT NOT NULL, lines_skipped BIGINT NOT NULL, imported_at TEXT NOT NULL)";

// import_number is left out because append binds it first; append's values follow this column
// order, while recordOf reads the columns by name.
const QString kColumns = QStringLiteral(
    "log_kind, file_path, head_hash, head_size, file_size, start_offset, end_offset, last_time, last_instant,"
    " last_second_count, lines_stored, lines_skipped, imported_at");

// Never NULL: the columns are NOT NULL on every engine.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString kindName(LogKind kind)
{
    // The log_kind text is the table name of the log, so every kind other than Web is stored as
    // the mail log.
    return kind == LogKind::Web ? schema::http : schema::mail;
}

LedgerRecord recordOf(const RowSet& rows, LogKind kind)
{
    LedgerRecord r;
    r.kind = kind;
    r.path = rows.text(QStringLiteral("file_path"));
    r.headHash = rows.text(QStringLiteral("head_hash")).toLatin1();
    r.headSize = rows.number(QStringLiteral("head_size"));
    r.fileSize = rows.number(QStringLiteral("file_size"));
    r.startOffset = rows.number(QStringLiteral("start_offset"));
    r.endOffset = rows.number(QStringLiteral("end_offset"));
    r.lastTime = rows.text(QStringLiteral("last_time"));
    r.lastInstant = rows.number(QStringLiteral("last_instant"));
    r.lastSecondCount = rows.number(QStringLiteral("last_second_count"));
    r.stored = rows.number(QStringLiteral("lines_stored"));
    r.skipped = rows.number(QStringLiteral("lines_skipped"));
    r.importedAt = rows.text(QStringLiteral("imported_at"));
    return r;
}

} // namespace

QByteArray ImportLedger::hashOf(QByteArrayView head)
{
    // The 64 hex characters are what head_hash stores and what fileWithHead compares against.
    return QCryptographicHash::hash(head, QCryptographicHash::Sha256).toHex();
}

const char* ImportLedger::createStatement()
{
    return kCreate;
}

void ImportLedger::ensureTable()
{
    m_db.ensureOpen();
    // A server's schema is made once, under its lock; a file is checked on
    // every call, since it may have been replaced by an older database.
    if (!m_db.isServer())
        m_db.execute(QString::fromLatin1(kCreate));
}

std::optional<LedgerFile> ImportLedger::fileWithHead(LogKind kind, QByteArrayView head)
{
    // Heads are compared at the length they had when recorded. For example, a file imported while
    // it was 1000 bytes long has head_size 1000, so its current 4096-byte head is hashed on its
    // first 1000 bytes. The sizes are read and the rows released before the matching selects run.
    QList<qint64> sizes;
    {
        RowSet rows =
            m_db.select(QStringLiteral(
                            "SELECT DISTINCT head_size FROM imported_ranges WHERE log_kind = ? AND head_size > 0"),
                        {kindName(kind)});
        while (rows.next())
            sizes.append(rows.number(QStringLiteral("head_size")));
    }
    std::optional<LedgerFile> found;
    for (const qint64 size : sizes) {
        // A record whose head is longer than the bytes at hand cannot be checked against them.
        if (size > head.size())
            continue;
        RowSet rows =
            m_db.select(QStringLiteral(
                            "SELECT %1 FROM imported_ranges WHERE log_kind = ? AND head_size = ? AND head_hash = ?"
                            " ORDER BY end_offset DESC, import_number DESC")
                            .arg(kColumns),
                        {kindName(kind), size, QString::fromLatin1(hashOf(head.first(size)))});
        while (rows.next()) {
            const LedgerRecord r = recordOf(rows, kind);
            // Matches from every head size merge into one result. A record replaces furthest only
            // with a strictly greater endOffset, so ties keep the first record seen; within one
            // size that is the newest import, given the ORDER BY.
            if (!found) {
                found = LedgerFile{r, 0, QString()};
            } else if (r.endOffset > found->furthest.endOffset) {
                found->furthest = r;
            }
            found->storedInAll += r.stored;
            // ISO 8601 UTC texts sort in time order, so comparing them as text finds the latest
            // import.
            if (r.importedAt > found->lastImportedAt)
                found->lastImportedAt = r.importedAt;
        }
    }
    return found;
}

std::optional<LedgerRecord> ImportLedger::lastRecord(LogKind kind)
{
    RowSet rows =
        m_db.select(QStringLiteral(
                        "SELECT %1 FROM imported_ranges WHERE log_kind = ? ORDER BY import_number DESC LIMIT 1")
                        .arg(kColumns),
                    {kindName(kind)});
    if (!rows.next())
        return std::nullopt;
    return recordOf(rows, kind);
}

bool ImportLedger::hasRecords(LogKind kind)
{
    RowSet rows = m_db.select(QStringLiteral("SELECT 1 AS one FROM imported_ranges WHERE log_kind = ? LIMIT 1"),
                              {kindName(kind)});
    return rows.next();
}

void ImportLedger::append(const LedgerRecord& r)
{
    qint64 number = 1;
    {
        // Numbers are shared by both log kinds, so the maximum is taken over the whole table.
        RowSet rows = m_db.select(QStringLiteral("SELECT MAX(import_number) AS n FROM imported_ranges"));
        if (rows.next())
            number = rows.number(QStringLiteral("n")) + 1;
    }
    m_db.execute(QStringLiteral("INSERT INTO imported_ranges (import_number, %1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                     .arg(kColumns),
                 {number, kindName(r.kind), text(r.path), text(QString::fromLatin1(r.headHash)), r.headSize, r.fileSize,
                  r.startOffset, r.endOffset, text(r.lastTime), r.lastInstant, r.lastSecondCount, r.stored, r.skipped,
                  text(r.importedAt)});
}

void ImportLedger::clear(LogKind kind)
{
    // The other log's records and their import numbers stay as they are.
    m_db.execute(QStringLiteral("DELETE FROM imported_ranges WHERE log_kind = ?"), {kindName(kind)});
}

} // namespace zarvum
