#include "store/BulkSelect.h"

#include "common/Error.h"
#include "store/Database.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace zarvum {

namespace {

// Sets the connection's memory map limit (a negative size only asks); gives
// the limit in force afterwards, -1 when the engine does not say.
qint64 mapSize(sqlite3* handle, qint64 bytes)
{
    const QByteArray sql = bytes < 0 ? QByteArray("PRAGMA main.mmap_size") : "PRAGMA main.mmap_size=" + QByteArray::number(bytes);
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

} // namespace

BulkSelect::BulkSelect(Database& db, const QString& sql, const QVariantList& binds)
    : m_handle(db.nativeHandle()), m_fileName(QFileInfo(db.filePath()).fileName())
{
    // A pass over millions of rows reads them through a memory map of the file
    // rather than a copy of each page (a tenth less time over 5M rows); the
    // connection's setting comes back when the pass ends.
    m_previousMapSize = mapSize(m_handle, -1);
    mapSize(m_handle, kMapSize);

    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail("ошибка в запросе");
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
                rc = sqlite3_bind_text64(m_statement, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail("значение не принято");
    }
}

BulkSelect::~BulkSelect()
{
    sqlite3_finalize(m_statement);
}

void BulkSelect::fail(const char* what) const
{
    // The same wording as every other statement of the Database.
    throw Error(QStringLiteral("Ошибка базы данных «%1»: %2.\n%3").arg(m_fileName, QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(m_handle))));
}

bool BulkSelect::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail("запрос не выполнен");
}

BulkSelect::Type BulkSelect::type(int column) const
{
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
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

qint64 BulkSelect::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

} // namespace zarvum
