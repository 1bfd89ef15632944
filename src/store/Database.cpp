#include "store/Database.h"

#include "common/Error.h"
#include "store/SqlFunctions.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

namespace zarvum {

namespace {

QAtomicInteger<int> s_connectionCounter;

// Column types: text for everything the log writes as text, 64-bit integers
// for sizes, counts, directions and day stamps so that sums never overflow and
// comparisons are numeric.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS http ("
    " datatimes TEXT, Datka TEXT, UDatka INTEGER, IPklient TEXT, Users TEXT,"
    " Url TEXT, Syte TEXT, Sizes INTEGER)",
    "CREATE TABLE IF NOT EXISTS mail ("
    " tip INTEGER, datatimes TEXT, Datka TEXT, UDatka INTEGER, FromMail TEXT,"
    " ToMail TEXT, SizeMail INTEGER, IpComp TEXT, Kolvo INTEGER NOT NULL DEFAULT 1)",
};

} // namespace

// ---- RowSet ----------------------------------------------------------------

RowSet::RowSet(QSqlQuery&& query) : m_query(std::move(query)) {}
RowSet::RowSet(RowSet&&) noexcept = default;
RowSet& RowSet::operator=(RowSet&&) noexcept = default;
RowSet::~RowSet() = default;

bool RowSet::next() { return m_query.next(); }

int RowSet::indexOf(const QString& name) const
{
    // QSqlRecord::indexOf tries the exact name first, then ignores case.
    const int i = m_query.record().indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Поле «%1» не найдено в результате запроса").arg(name));
    return i;
}

QVariant RowSet::value(const QString& name) const { return m_query.value(indexOf(name)); }

bool RowSet::isNull(const QString& name) const { return m_query.isNull(indexOf(name)); }

QString RowSet::text(const QString& name) const
{
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
}

qint64 RowSet::number(const QString& name) const
{
    const QVariant v = value(name);
    if (v.isNull())
        return 0;
    bool ok = false;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        n = v.toLongLong(&ok);
        break;
    default:
        n = v.toString().trimmed().toLongLong(&ok);
        break;
    }
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return n;
}

// ---- Database --------------------------------------------------------------

Database::Database(QString filePath)
    : m_filePath(std::move(filePath)), m_connectionName(QStringLiteral("zarvum-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::fail(const QString& what, const QString& engineText) const
{
    throw Error(QStringLiteral("Ошибка базы данных «%1»: %2.\n%3").arg(QFileInfo(m_filePath).fileName(), what, engineText));
}

void Database::ensureOpen()
{
    if (m_open)
        return;
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                               : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!db.isValid())
        fail(QStringLiteral("нет драйвера SQLite"), db.lastError().text());
    db.setDatabaseName(m_filePath);
    if (!db.open())
        fail(QStringLiteral("не удалось открыть файл"), db.lastError().text());

    sqlite3* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
    if (!handle)
        fail(QStringLiteral("нет соединения"), QString());
    // A locked file (another program importing) waits a little before failing.
    sqlite3_busy_timeout(handle, 5000);
    registerSqlFunctions(handle);

    QSqlQuery q(db);
    for (const char* stmt : kSchema) {
        if (!q.exec(QString::fromLatin1(stmt))) {
            const QString text = q.lastError().text();
            db.close();
            fail(QStringLiteral("не удалось создать таблицы"), text);
        }
    }
    m_open = true;
}

QSqlDatabase Database::connection()
{
    ensureOpen();
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3* Database::nativeHandle()
{
    QSqlDatabase db = connection();
    return *static_cast<sqlite3**>(db.driver()->handle().data());
}

QSqlQuery Database::prepared(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(QStringLiteral("ошибка в запросе"), q.lastError().text());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        fail(QStringLiteral("запрос не выполнен"), q.lastError().text());
    return q;
}

RowSet Database::select(const QString& sql, const QVariantList& binds) { return RowSet(prepared(sql, binds)); }

qint64 Database::execute(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = prepared(sql, binds);
    return q.numRowsAffected();
}

void Database::beginTransaction()
{
    if (!connection().transaction())
        fail(QStringLiteral("не удалось начать транзакцию"), connection().lastError().text());
}

void Database::commit()
{
    if (!connection().commit())
        fail(QStringLiteral("не удалось сохранить изменения"), connection().lastError().text());
}

void Database::rollback() noexcept
{
    if (!m_open)
        return;
    QSqlDatabase::database(m_connectionName, false).rollback();
}

} // namespace zarvum
