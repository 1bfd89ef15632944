#include "store/BulkSelect.h"

#include "common/Error.h"
#include "store/Database.h"
#include "store/EngineError.h"

#include <QAtomicInteger>
#include <QFileInfo>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <vector>

namespace zarvum {

namespace {

// Sets the connection's memory map limit (a negative size only asks); gives
// the limit in force afterwards, -1 when the engine does not say.
qint64 mapSize(sqlite3* handle, qint64 bytes)
{
    const QByteArray sql = bytes < 0 ? QByteArray("PRAGMA main.mmap_size")
                                     : "PRAGMA main.mmap_size=" + QByteArray::number(bytes);
    qint64 result = -1;
    sqlite3_exec(
        handle, sql.constData(),
        [](void* out, int columns, char** values, char**) {
            if (columns > 0 && values[0])
                *static_cast<qint64*>(out) = QByteArray(values[0]).toLongLong();
            return 0;
        },
        &result, nullptr);
    return result;
}

QAtomicInteger<int> s_cursorCounter;

// Rows fetched from a server cursor at a time: large enough that the round
// trips do not count, small enough to keep memory flat.
constexpr int kBlockRows = 20000;

// Type numbers of the server's catalogue (pg_type.h is a server header).
constexpr unsigned kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700,
                   kBytea = 17;

} // namespace

BulkSelect::BulkSelect(Database& db, const QString& sql, const QVariantList& binds)
    : m_db(db)
    , m_fileName(db.displayName())
{
    if (db.isServer()) {
        openCursor(sql, binds);
        return;
    }
    m_handle = db.nativeHandle();
    // A pass over millions of rows reads them through a memory map of the file
    // rather than a copy of each page (a tenth less time over 5M rows). The
    // setting stays on the connection after the pass: every later statement
    // reads through the map as well. Measured against giving the old setting
    // back when the pass ends: a plain count(*) over 1M rows afterwards took
    // three times as long without the map (0.29 s against 0.09 s).
    mapSize(m_handle, kMapSize);

    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(EngineFailure::BadStatement);
    }
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds[i];
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_statement, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Long:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_statement, i + 1, v.toDouble());
                break;
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text64(m_statement, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(EngineFailure::ValueRefused);
    }
}

void BulkSelect::openCursor(const QString& sql, const QVariantList& binds)
{
    m_db.endBulkInsert();
    m_db.ensureOpen();
    m_conn = m_db.serverHandle();
    // A cursor lives in a transaction: the import's, or one of its own.
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        QString message;
        if (!run("BEGIN READ ONLY", &message))
            m_db.fail(EngineFailure::StatementFailed, message);
        m_ownTransaction = true;
    }

    std::vector<const char*> pointers;
    const std::vector<QByteArray> values = Database::serverValues(binds, pointers);
    m_cursor = "zarvum_scan_" + QByteArray::number(s_cursorCounter.fetchAndAddRelaxed(1));
    const QByteArray statement = "DECLARE " + m_cursor + " NO SCROLL CURSOR FOR " + m_db.serverText(sql);
    PGresult* result = PQexecParams(m_conn, statement.constData(), int(pointers.size()), nullptr, pointers.data(),
                                    nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString message = QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    if (!ok) {
        m_cursor.clear();
        if (m_ownTransaction && PQstatus(m_conn) == CONNECTION_OK)
            run("ROLLBACK");
        m_db.fail(EngineFailure::BadStatement, message);
    }
    ++m_db.m_activeScans;
}

bool BulkSelect::run(const QByteArray& statement, QString* message)
{
    PGresult* result = PQexec(m_conn, statement.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok && message)
        *message = QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    return ok;
}

BulkSelect::~BulkSelect()
{
    sqlite3_finalize(m_statement);
    if (!m_conn)
        return;
    PQclear(m_block);
    if (PQstatus(m_conn) == CONNECTION_OK) {
        if (m_ownTransaction)
            run(PQtransactionStatus(m_conn) == PQTRANS_INERROR ? "ROLLBACK" : "COMMIT"); // ends the cursor too
        else if (!m_cursor.isEmpty() && PQtransactionStatus(m_conn) == PQTRANS_INTRANS)
            run("CLOSE " + m_cursor);
    }
    --m_db.m_activeScans;
}

void BulkSelect::fail(EngineFailure failure) const
{
    throw engineError(m_fileName, failure, QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

bool BulkSelect::next()
{
    if (m_conn) {
        if (m_block && m_row + 1 < PQntuples(m_block)) {
            ++m_row;
            return true;
        }
        if (m_lastBlock)
            return false;
        PQclear(m_block);
        m_block = PQexec(m_conn, "FETCH FORWARD " + QByteArray::number(kBlockRows) + " FROM " + m_cursor);
        if (PQresultStatus(m_block) != PGRES_TUPLES_OK) {
            const QString message = QString::fromUtf8(PQresultErrorMessage(m_block));
            PQclear(m_block);
            m_block = nullptr;
            m_lastBlock = true;
            m_db.fail(EngineFailure::StatementFailed, message);
        }
        m_lastBlock = PQntuples(m_block) < kBlockRows;
        m_row = 0;
        return PQntuples(m_block) > 0;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(EngineFailure::StatementFailed);
}

BulkSelect::Type BulkSelect::type(int column) const
{
    if (m_conn) {
        if (PQgetisnull(m_block, m_row, column))
            return Type::Null;
        switch (PQftype(m_block, column)) {
        case kInt8:
        case kInt2:
        case kInt4:
        case kOid:
            return Type::Integer;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return Type::Real;
        case kBytea:
            return Type::Blob;
        default:
            return Type::Text;
        }
    }
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

QByteArrayView BulkSelect::text(int column) const
{
    if (m_conn)
        return QByteArrayView(PQgetvalue(m_block, m_row, column), PQgetlength(m_block, m_row, column));
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

BulkSelect::Value BulkSelect::value(int column) const
{
    Value out;
    if (m_conn) {
        out.type = type(column);
        if (out.type == Type::Text)
            out.text = text(column);
        else if (out.type == Type::Integer)
            out.integer = integer(column);
        return out;
    }
    // Every sqlite3_column_* call is a full entry into the engine (the
    // connection's mutex, its error state) and cost more than the row itself
    // when a column took two or three of them; the value object is entered
    // once. It is read at once, on the connection's own thread, before the
    // next step, which is all an unprotected value asks.
    sqlite3_value* v = sqlite3_column_value(m_statement, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.type = Type::Integer;
        out.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_TEXT: {
        out.type = Type::Text;
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
        out.text = QByteArrayView(data, sqlite3_value_bytes(v));
        break;
    }
    case SQLITE_FLOAT:
        out.type = Type::Real;
        break;
    case SQLITE_BLOB:
        out.type = Type::Blob;
        break;
    default:
        break;
    }
    return out;
}

qint64 BulkSelect::integer(int column) const
{
    if (m_conn) {
        const char* text = PQgetvalue(m_block, m_row, column);
        qint64 value = 0;
        std::from_chars(text, text + PQgetlength(m_block, m_row, column), value);
        return value;
    }
    return sqlite3_column_int64(m_statement, column);
}

} // namespace zarvum
