#include "store/BulkInsert.h"

#include "common/Error.h"
#include "store/Database.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace zarvum {

BulkInsert::BulkInsert(Database& db, const QString& sql)
    : m_handle(db.nativeHandle()), m_fileName(QFileInfo(db.filePath()).fileName())
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail("ошибка в запросе");
    }
}

BulkInsert::~BulkInsert()
{
    sqlite3_finalize(m_statement);
}

void BulkInsert::fail(const char* what) const
{
    // The same wording as every other statement of the Database.
    throw Error(QStringLiteral("Ошибка базы данных «%1»: %2.\n%3").arg(m_fileName, QString::fromUtf8(what), QString::fromUtf8(sqlite3_errmsg(m_handle))));
}

void BulkInsert::bindText(int index, QByteArrayView utf8)
{
    // A null pointer would bind NULL; an empty text must stay an empty text.
    const char* data = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text64(m_statement, index, data, sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        fail("значение не принято");
}

void BulkInsert::bindTextCopy(int index, QByteArrayView utf8)
{
    const char* data = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text64(m_statement, index, data, sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail("значение не принято");
}

void BulkInsert::bindInt64(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail("значение не принято");
}

void BulkInsert::insert()
{
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE) {
        // reset() returns the same error; the message must be read first.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_reset(m_statement);
        throw Error(QStringLiteral("Ошибка базы данных «%1»: %2.\n%3").arg(m_fileName, QStringLiteral("строка не записана"), message));
    }
    sqlite3_reset(m_statement);
}

} // namespace zarvum
