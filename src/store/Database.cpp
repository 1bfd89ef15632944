#include "store/Database.h"

#include "common/Error.h"
#include "common/ValueMessages.h"
#include "store/BulkInsert.h"
#include "store/EngineError.h"
#include "store/ImportLedger.h"
#include "store/Schema.h"
#include "store/SqlFunctions.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <utility>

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

// The same tables on a server. Names are unquoted, so they fold to lower case
// and the statements' mixed-case names find them. Texts compare byte by byte
// (collation "C"), as SQLite compares them, so groups, orders and LIKE are the
// same on both engines whatever the server's locale.
const char* const kServerSchema[] = {
    "CREATE TABLE IF NOT EXISTS http ("
    " datatimes text COLLATE \"C\", Datka text COLLATE \"C\", UDatka bigint, IPklient text COLLATE \"C\","
    " Users text COLLATE \"C\", Url text COLLATE \"C\", Syte text COLLATE \"C\", Sizes bigint)",
    "CREATE TABLE IF NOT EXISTS mail ("
    " tip bigint, datatimes text COLLATE \"C\", Datka text COLLATE \"C\", UDatka bigint, FromMail text COLLATE \"C\","
    " ToMail text COLLATE \"C\", SizeMail bigint, IpComp text COLLATE \"C\", Kolvo bigint NOT NULL DEFAULT 1)",
    // Day(), Month(), Year(): as on SQLite, a part is read when the text is
    // ten characters with dots at the third and sixth and the part's own
    // characters are digits; anything else (NULL too) gives NULL. Not STRICT,
    // so that the server inlines them into the statements.
    "CREATE OR REPLACE FUNCTION day(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS"
    " $$SELECT CASE WHEN octet_length($1) = 10 AND length($1) = 10 AND substr($1, 3, 1) = '.' AND substr($1, 6, 1) = "
    "'.'"
    " AND substr($1, 1, 2) ~ '^[0-9]+$' THEN substr($1, 1, 2)::integer END$$",
    "CREATE OR REPLACE FUNCTION month(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS"
    " $$SELECT CASE WHEN octet_length($1) = 10 AND length($1) = 10 AND substr($1, 3, 1) = '.' AND substr($1, 6, 1) = "
    "'.'"
    " AND substr($1, 4, 2) ~ '^[0-9]+$' THEN substr($1, 4, 2)::integer END$$",
    "CREATE OR REPLACE FUNCTION year(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS"
    " $$SELECT CASE WHEN octet_length($1) = 10 AND length($1) = 10 AND substr($1, 3, 1) = '.' AND substr($1, 6, 1) = "
    "'.'"
    " AND substr($1, 7, 4) ~ '^[0-9]+$' THEN substr($1, 7, 4)::integer END$$",
};

// The schema is complete when the tables and every function are there; only
// then may a user without the right to create (or a read-only replica) use it.
const char kServerSchemaPresent[] =
    "SELECT to_regclass('http') IS NOT NULL AND to_regclass('mail') IS NOT NULL"
    " AND to_regprocedure('day(text)') IS NOT NULL AND to_regprocedure('month(text)') IS NOT NULL"
    " AND to_regprocedure('year(text)') IS NOT NULL AND to_regprocedure('zfold(text)') IS NOT NULL"
    " AND to_regclass('imported_ranges') IS NOT NULL";

// Type numbers of the server's catalogue (pg_type.h is a server header).
constexpr unsigned kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

// Advisory lock keys of this program: the first half of every two-key lock.
constexpr int kLockSpace = 0x7a61; // "za"
constexpr int kSchemaLock = 0;

// Milliseconds an import waits for another import of an SQLite file.
constexpr int kImportWaitMs = 120000;

// Also a mistyped address ("postgresql:/base"): it is refused as an address
// rather than taken for the name of a file in a folder "postgresql:".
bool isServerUri(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

// A connection option's value may only be a plain word: the driver joins the
// options with blanks, so anything else could smuggle in another option.
bool isPlainOptionValue(const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.\\-/]+$"));
    return plain.match(value).hasMatch();
}

} // namespace

// ---- RowSet ----------------------------------------------------------------

RowSet::RowSet(QSqlQuery&& query)
    : m_query(std::move(query))
{
}
RowSet::RowSet(pg_result* result)
    : m_result(result)
{
}
RowSet::RowSet(RowSet&& other) noexcept
    : m_query(std::move(other.m_query))
    , m_result(std::exchange(other.m_result, nullptr))
    , m_row(other.m_row)
{
}
RowSet& RowSet::operator=(RowSet&& other) noexcept
{
    if (this != &other) {
        PQclear(m_result);
        m_query = std::move(other.m_query);
        m_result = std::exchange(other.m_result, nullptr);
        m_row = other.m_row;
    }
    return *this;
}
RowSet::~RowSet()
{
    PQclear(m_result);
}

bool RowSet::next()
{
    if (m_result) {
        if (m_row + 1 >= PQntuples(m_result))
            return false;
        ++m_row;
        return true;
    }
    return m_query.next();
}

int RowSet::indexOf(const QString& name) const
{
    int i = -1;
    if (m_result) {
        // The server gives unquoted names in lower case; compare as Qt does.
        for (int c = 0; c < PQnfields(m_result) && i < 0; ++c) {
            if (name.compare(QString::fromUtf8(PQfname(m_result, c)), Qt::CaseInsensitive) == 0)
                i = c;
        }
    } else {
        // QSqlRecord::indexOf tries the exact name first, then ignores case.
        i = m_query.record().indexOf(name);
    }
    if (i < 0)
        throw Error(QStringLiteral("Поле «%1» не найдено в результате запроса").arg(name));
    return i;
}

QVariant RowSet::value(const QString& name) const
{
    if (!m_result)
        return m_query.value(indexOf(name));
    const int c = indexOf(name);
    if (m_row < 0 || m_row >= PQntuples(m_result) || PQgetisnull(m_result, m_row, c))
        return QVariant();
    const char* text = PQgetvalue(m_result, m_row, c);
    // The types Qt's own driver gives; numeric (sums of bigint) as exact text.
    switch (PQftype(m_result, c)) {
    case kInt8:
        return QVariant(QByteArray(text).toLongLong());
    case kInt2:
    case kInt4:
        return QVariant(QByteArray(text).toInt());
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray(text).toDouble());
    case kBool:
        return QVariant(text[0] == 't');
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(m_result, m_row, c)));
    }
}

bool RowSet::isNull(const QString& name) const
{
    if (!m_result)
        return m_query.isNull(indexOf(name));
    const int c = indexOf(name);
    return m_row < 0 || m_row >= PQntuples(m_result) || PQgetisnull(m_result, m_row, c);
}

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
        throw Error(notAnIntegerText(v.toString(), QStringLiteral("Значение поля %1").arg(name),
                                     QStringLiteral("в базе данных")));
    return n;
}

// ---- Database --------------------------------------------------------------

Database::Database(QString location)
    : m_filePath(std::move(location))
    , m_connectionName(QStringLiteral("zarvum-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1)))
    , m_server(isServerUri(m_filePath))
{
}

QString Database::locationFromSetting(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (isServerUri(trimmed))
        return trimmed;
    return QDir::current().absoluteFilePath(trimmed.isEmpty() ? QStringLiteral("zedezi.mdb") : trimmed);
}

QString Database::displayName() const
{
    if (!m_server)
        return QFileInfo(m_filePath).fileName();
    const QUrl url(m_filePath);
    QString name = url.userName().isEmpty() ? QString() : url.userName() + QLatin1Char('@');
    name += url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    if (url.port() >= 0)
        name += QLatin1Char(':') + QString::number(url.port());
    return name + url.path();
}

QString Database::description() const
{
    return m_server ? QStringLiteral("сервер PostgreSQL %1").arg(displayName())
                    : QStringLiteral("файл SQLite %1").arg(QFileInfo(m_filePath).absoluteFilePath());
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

void Database::fail(EngineFailure failure, const QString& engineText)
{
    QString cause = failureText(failure);
    if (m_server && m_open) {
        // A statement that fails on a dead connection: say so, since the fix
        // is on the network or the server, not in the data.
        pg_conn* conn = serverHandle();
        if (!conn || PQstatus(conn) != CONNECTION_OK)
            cause += QStringLiteral(": соединение с сервером потеряно");
    }
    throw engineError(displayName(), cause, engineText.trimmed());
}

// The cause of a refused connection in words the user can act on; libpq's
// own text follows it in the message.
QString Database::serverCause(const QString& engineText) const
{
    const QUrl url(m_filePath);
    const QString server = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    if (engineText.contains(QLatin1String("password authentication failed")) ||
        engineText.contains(QLatin1String("no password supplied")) ||
        engineText.contains(QLatin1String("authentication failed")))
        return QStringLiteral(
                   "сервер %1 не принял имя пользователя или пароль (пароль берётся из ~/.pgpass или PGPASSWORD)")
            .arg(server);
    if (engineText.contains(QLatin1String("does not exist")) && engineText.contains(QLatin1String("database")))
        return QStringLiteral("на сервере %1 нет базы данных «%2»; её создаёт администратор сервера (createdb)")
            .arg(server, url.path().mid(1));
    if (engineText.contains(QLatin1String("role")) && engineText.contains(QLatin1String("does not exist")))
        return QStringLiteral("на сервере %1 нет пользователя «%2»").arg(server, url.userName());
    if (engineText.contains(QLatin1String("Connection refused")) ||
        engineText.contains(QLatin1String("could not translate host name")) ||
        engineText.contains(QLatin1String("timeout expired")) ||
        engineText.contains(QLatin1String("No route to host")) ||
        engineText.contains(QLatin1String("could not connect")) ||
        engineText.contains(QLatin1String("Network is unreachable")))
        return QStringLiteral(
                   "сервер %1 недоступен (не запущен, неверный адрес или порт, или соединение закрыто сетью)")
            .arg(server);
    return QStringLiteral("не удалось подключиться к серверу %1").arg(server);
}

void Database::openServer(QSqlDatabase& db)
{
    const QUrl url(m_filePath, QUrl::StrictMode);
    if (!url.isValid() || !m_filePath.contains(QLatin1String("://")) || url.path().size() < 2 ||
        url.path().mid(1).contains(QLatin1Char('/')))
        throw databaseError(QUrl(m_filePath).toDisplayString(QUrl::RemovePassword),
                            QStringLiteral(
                                "адрес сервера записан неверно; нужен вид postgresql://пользователь@сервер:порт/база"));
    if (!url.password().isEmpty())
        throw databaseError(displayName(),
                            QStringLiteral("пароль в адресе не принимается, он не должен храниться в настройках; "
                                           "запишите его в ~/.pgpass или задайте PGPASSWORD"));
    QStringList options{QStringLiteral("connect_timeout=10"), QStringLiteral("application_name=zarvum")};
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (!isPlainOptionValue(key) || !isPlainOptionValue(value))
            throw databaseError(displayName(),
                                QStringLiteral("параметр «%1» в адресе сервера записан неверно").arg(key));
        options << key + QLatin1Char('=') + value;
    }
    if (!db.isValid())
        throw databaseError(displayName(), QStringLiteral("нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)"));
    db.setHostName(url.host());
    if (url.port() >= 0)
        db.setPort(url.port());
    db.setUserName(url.userName());
    db.setDatabaseName(url.path().mid(1));
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // Sums of bigint are numeric on the server: read them as exact text, not
    // as a double that rounds past 2^53.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString text = db.lastError().text();
        throw engineError(displayName(), serverCause(text), text.trimmed());
    }
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SHOW server_encoding")) && q.next() && q.value(0).toString() != QLatin1String("UTF8")) {
        const QString encoding = q.value(0).toString();
        q.finish();
        db.close();
        throw databaseError(displayName(), QStringLiteral("база данных создана в кодировке %1, а нужна UTF8 "
                                                          "(createdb -E UTF8 -T template0 ...)")
                                               .arg(encoding));
    }
    // Checked before anything is created, so that a database of another
    // program is left as it was. Other tables beside ours are no concern on a
    // server: a database there may well be shared.
    checkTables(db);
    createServerSchema(db);
}

void Database::createServerSchema(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (q.exec(QLatin1String(kServerSchemaPresent)) && q.next() && q.value(0).toBool())
        return;
    q.finish();
    // Two programs starting on an empty database must not create the same
    // table at once (the loser would fail on the catalogue).
    const auto failed = [&](const QString& text) {
        db.rollback();
        db.close();
        throw engineError(displayName(), EngineFailure::CannotCreateTables, text.trimmed());
    };
    if (!db.transaction())
        failed(db.lastError().text());
    if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(kLockSpace).arg(kSchemaLock)))
        failed(q.lastError().text());
    for (const char* stmt : kServerSchema) {
        if (!q.exec(QString::fromLatin1(stmt)))
            failed(q.lastError().text());
    }
    if (!q.exec(QString::fromUtf8(serverCaseFoldFunction())))
        failed(q.lastError().text());
    if (!q.exec(QString::fromLatin1(ImportLedger::createStatement())))
        failed(q.lastError().text());
    if (!db.commit())
        failed(db.lastError().text());
}

void Database::ensureOpen()
{
    if (m_open && m_server && !m_activeCopy && m_activeScans == 0) {
        // A connection the server or the network has closed is opened anew
        // for the next statement (the transaction it held is gone anyway).
        pg_conn* conn = serverHandle();
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            QSqlDatabase::database(m_connectionName, false).close();
            m_open = false;
        }
    }
    if (m_open)
        return;
    if (m_server) {
        QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                              ? QSqlDatabase::database(m_connectionName, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        openServer(db);
        m_open = true;
        return;
    }
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!db.isValid())
        fail(EngineFailure::NoSqliteDriver, db.lastError().text());
    checkFileLocation();
    db.setDatabaseName(m_filePath);
    if (!db.open())
        fail(EngineFailure::CannotOpenFile, db.lastError().text());

    sqlite3* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
    if (!handle)
        fail(EngineFailure::NoConnection, QString());
    // A locked file (another program importing) waits a little before failing.
    sqlite3_busy_timeout(handle, m_lockWaitMs);
    registerSqlFunctions(handle);

    // Checked before anything is written, so that a file chosen by mistake
    // is left exactly as it was.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                               " AND lower(name) NOT IN ('http', 'mail', 'imported_ranges')")) ||
        !q.next()) {
        const QSqlError error = q.lastError();
        q.finish();
        db.close();
        if (error.nativeErrorCode() == QString::number(SQLITE_NOTADB))
            throw databaseError(displayName(), QStringLiteral("файл «%1» не является базой данных SQLite; выберите "
                                                              "файл базы данных этой программы или новый файл")
                                                   .arg(QDir::toNativeSeparators(m_filePath)));
        fail(EngineFailure::StatementFailed, error.text());
    }
    const qint64 otherTables = q.value(0).toLongLong();
    q.finish();
    if (checkTables(db) == 0 && otherTables > 0) {
        db.close();
        throw databaseError(displayName(),
                            QStringLiteral("в файле «%1» нет таблиц этой программы, но есть другие: это база "
                                           "другой программы; выберите файл базы данных этой программы или новый "
                                           "файл")
                                .arg(QDir::toNativeSeparators(m_filePath)));
    }
    for (const char* stmt : {kSchema[0], kSchema[1], ImportLedger::createStatement()}) {
        if (!q.exec(QString::fromLatin1(stmt))) {
            const QString text = q.lastError().text();
            db.close();
            fail(EngineFailure::CannotCreateTables, text);
        }
    }
    m_open = true;
}

void Database::checkFileLocation() const
{
    const QFileInfo file(m_filePath);
    if (file.isDir())
        throw databaseError(displayName(), QStringLiteral("«%1» — это папка, а не файл базы данных; укажите файл "
                                                          "в этой папке")
                                               .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
    if (!file.exists() && !file.absoluteDir().exists())
        throw databaseError(displayName(),
                            QStringLiteral("папки «%1» нет, и файл базы данных в ней не создать; укажите "
                                           "существующую папку")
                                .arg(QDir::toNativeSeparators(file.absolutePath())));
}

int Database::checkTables(QSqlDatabase& db)
{
    // A database of another program may hold a table of the same name with
    // other columns: say so once here rather than fail on every statement
    // with the engine's words about a missing column.
    static const QList<std::pair<QLatin1String, QList<QLatin1String>>> expected = {
        {schema::http,
         {schema::datatimes, schema::Datka, schema::UDatka, schema::IPklient, schema::Users, schema::Url, schema::Syte,
          schema::Sizes}},
        {schema::mail,
         {schema::tip, schema::datatimes, schema::Datka, schema::UDatka, schema::FromMail, schema::ToMail,
          schema::SizeMail, schema::IpComp, schema::Kolvo}},
    };
    int present = 0;
    for (const auto& [table, columns] : expected) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
            continue; // not there yet: created next
        ++present;
        const QSqlRecord record = q.record();
        for (const QLatin1String& column : columns) {
            bool found = false;
            for (int i = 0; i < record.count() && !found; ++i)
                found = record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0;
            if (!found) {
                q.finish();
                db.close();
                throw databaseError(displayName(),
                                    QStringLiteral("в ней есть таблица %1 без столбца %2: это база другой программы "
                                                   "или другого вида; выберите другую базу данных")
                                        .arg(table, column));
            }
        }
    }
    return present;
}

QSqlDatabase Database::connection()
{
    ensureOpen();
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3* Database::nativeHandle()
{
    if (m_server)
        return nullptr;
    QSqlDatabase db = connection();
    return *static_cast<sqlite3**>(db.driver()->handle().data());
}

pg_conn* Database::serverHandle()
{
    if (!m_server || !m_open)
        return nullptr;
    const QVariant handle = QSqlDatabase::database(m_connectionName, false).driver()->handle();
    return handle.isValid() ? *static_cast<pg_conn* const*>(handle.constData()) : nullptr;
}

QString Database::dialect(const QString& sql) const
{
    if (!m_server)
        return sql;
    // Statements hold only fixed fragments and names (every value is bound),
    // so the keyword can be replaced as text. ILIKE over "C" texts ignores the
    // case of ASCII letters only: SQLite's LIKE exactly.
    QString out = sql;
    out.replace(QLatin1String(" NOT LIKE "), QLatin1String(" COLLATE \"C\" NOT ILIKE "), Qt::CaseInsensitive);
    out.replace(QLatin1String(" LIKE "), QLatin1String(" COLLATE \"C\" ILIKE "), Qt::CaseInsensitive);
    return out;
}

void Database::setLockWait(int milliseconds)
{
    m_lockWaitMs = milliseconds;
    if (m_open && !m_server)
        sqlite3_busy_timeout(nativeHandle(), m_lockWaitMs);
}

void Database::endBulkInsert()
{
    if (m_activeCopy)
        m_activeCopy->endCopy();
}

void Database::lockLog(const QString& table)
{
    if (!m_server) {
        // One file has one writer at a time, but SQLite takes the write lock
        // only at the first write: two imports that both read the ledger
        // first would deadlock and one would fail. A write that changes
        // nothing takes it now, before anything is read; the other import
        // waits for it longer than other statements do.
        sqlite3* handle = nativeHandle();
        sqlite3_busy_timeout(handle, kImportWaitMs);
        const auto restore = qScopeGuard([this, handle] { sqlite3_busy_timeout(handle, m_lockWaitMs); });
        execute(QStringLiteral("UPDATE imported_ranges SET import_number = import_number WHERE 0 = 1"));
        return;
    }
    // One key per table: two imports of a log wait for each other, whatever
    // the path each one gives for the file.
    // The key must be the same in every process (qHash is seeded per process).
    quint32 key = 2166136261u;
    for (const char c : table.toLower().toUtf8())
        key = (key ^ quint8(c)) * 16777619u;
    execute(QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(?, ?)) AS locked"),
            {kLockSpace, int(key & 0x7fffffff)});
}

QSqlQuery Database::prepared(const QString& sql, const QVariantList& binds)
{
    endBulkInsert();
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(dialect(sql)))
        fail(EngineFailure::BadStatement, q.lastError().text());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        fail(EngineFailure::StatementFailed, q.lastError().text());
    return q;
}

QByteArray Database::serverText(const QString& sql) const
{
    QByteArray out;
    int n = 0;
    char quote = 0;
    for (const char c : dialect(sql).toUtf8()) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

std::vector<QByteArray> Database::serverValues(const QVariantList& binds, std::vector<const char*>& pointers)
{
    std::vector<QByteArray> values;
    values.reserve(size_t(binds.size()));
    pointers.clear();
    for (const QVariant& v : binds) {
        if (v.isNull()) {
            values.emplace_back();
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                values.push_back(QByteArray::number(v.toLongLong()));
                break;
            case QMetaType::Bool:
                values.push_back(v.toBool() ? "1" : "0");
                break;
            case QMetaType::Double:
                values.push_back(QByteArray::number(v.toDouble(), 'g', 17));
                break;
            default:
                values.push_back(v.toString().toUtf8());
                break;
            }
        }
    }
    for (size_t i = 0; i < values.size(); ++i)
        pointers.push_back(binds[qsizetype(i)].isNull() ? nullptr : values[i].constData());
    return values;
}

pg_result* Database::serverStatement(const QString& sql, const QVariantList& binds)
{
    endBulkInsert();
    ensureOpen();
    pg_conn* conn = serverHandle();
    std::vector<const char*> pointers;
    const std::vector<QByteArray> values = serverValues(binds, pointers);
    PGresult* result = PQexecParams(conn, serverText(sql).constData(), int(pointers.size()), nullptr, pointers.data(),
                                    nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
        PQclear(result);
        fail(EngineFailure::StatementFailed, message);
    }
    return result;
}

RowSet Database::select(const QString& sql, const QVariantList& binds)
{
    if (m_server)
        return RowSet(serverStatement(sql, binds));
    return RowSet(prepared(sql, binds));
}

qint64 Database::execute(const QString& sql, const QVariantList& binds)
{
    if (m_server) {
        PGresult* result = serverStatement(sql, binds);
        const qint64 changed = QByteArray(PQcmdTuples(result)).toLongLong();
        PQclear(result);
        return changed;
    }
    QSqlQuery q = prepared(sql, binds);
    return q.numRowsAffected();
}

void Database::beginTransaction()
{
    if (!connection().transaction())
        fail(EngineFailure::CannotBegin, connection().lastError().text());
}

void Database::commit()
{
    endBulkInsert();
    if (!m_deferredError.isEmpty()) {
        const QString text = m_deferredError;
        m_deferredError.clear();
        throw Error(text);
    }
    if (!connection().commit())
        fail(EngineFailure::CannotCommit, connection().lastError().text());
}

void Database::rollback() noexcept
{
    m_deferredError.clear();
    if (!m_open)
        return;
    if (m_server && !m_activeCopy && m_activeScans == 0) {
        // On a lost connection the server has rolled back already; the next
        // statement opens a new one.
        pg_conn* conn = serverHandle();
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            QSqlDatabase::database(m_connectionName, false).close();
            m_open = false;
            return;
        }
    }
    QSqlDatabase::database(m_connectionName, false).rollback();
}

} // namespace zarvum
