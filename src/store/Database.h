#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

struct sqlite3;
struct pg_conn;
struct pg_result;

namespace zarvum {

class Database;
enum class EngineFailure;

// The rows of one SELECT, read forward. Fields are found by name without
// regard to letter case ("kolvo" finds the alias "Kolvo").
class RowSet {
public:
    RowSet(RowSet&&) noexcept;
    RowSet& operator=(RowSet&&) noexcept;
    ~RowSet();

    // Moves to the next row; false after the last one. The first call moves to
    // the first row.
    bool next();

    // The field as text; a NULL reads as the empty text. Throws Error for a
    // name the statement does not return.
    QString text(const QString& name) const;
    // The field as a 64-bit whole number. Throws Error with "'%s' is not a
    // valid integer value" when the field holds anything else.
    qint64 number(const QString& name) const;
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const;

private:
    friend class Database;
    explicit RowSet(QSqlQuery&& query);
    // The whole result of a statement on a server (owned).
    explicit RowSet(pg_result* result);
    int indexOf(const QString& name) const;

    QSqlQuery m_query;
    pg_result* m_result = nullptr;
    int m_row = -1;
};

class BulkInsert;

// The log database: the one connection of the program, opened on the first
// statement. When the file or one of its tables is missing the tables are
// created (http and mail, with Kolvo defaulting to 1 so a row counts one
// message). Values never enter SQL text: every statement takes bound values
// for its "?" placeholders, in order.
//
// Two engines: an SQLite file (the default) or a PostgreSQL server, named by a
// postgresql://user@host:port/dbname URI. Engine specifics live here and
// nowhere else: the SQL functions Day(), Month() and Year() over the
// dd.mm.yyyy text of Datka, zfold(), the Unicode case fold used for matching
// that ignores letter case beyond ASCII, and LIKE, which ignores the case of
// ASCII letters on both engines. Statements are written once, with unquoted
// names, and run unchanged on both: the server's columns are created unquoted
// (so Sizes and sizes name the same column) and compare their texts byte by
// byte, as SQLite does, so that every order and every page is the same.
class Database {
public:
    // location: the SQLite file (zedezi.mdb in the working directory for the
    // window) or a postgresql:// URI; the password of a server comes from
    // ~/.pgpass or PGPASSWORD, never from the URI. Nothing is opened until the
    // first statement.
    explicit Database(QString location);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The database a setting names: a postgresql:// URI as it is, a file
    // relative to the working folder, zedezi.mdb there when the setting is
    // empty.
    static QString locationFromSetting(const QString& value);

    const QString& filePath() const { return m_filePath; }
    // The name of the database in messages: the file name, or user@host:port/dbname.
    QString displayName() const;
    // Which engine and database are in use, for the settings page.
    QString description() const;

    // Opens the connection and creates what is missing. Throws Error with the
    // file or server name and the cause when the database cannot be opened
    // (for a server: not reachable, refused login, no such database).
    void ensureOpen();
    bool isOpen() const { return m_open; }

    RowSet select(const QString& sql, const QVariantList& binds = {});
    // A statement without rows; returns the number of rows it changed.
    qint64 execute(const QString& sql, const QVariantList& binds = {});

    void beginTransaction();
    void commit();
    void rollback() noexcept;

    // Within the transaction, before it reads anything: waits until no other
    // import of the same log holds it (on an SQLite file: of any log, up to
    // two minutes), so two imports of one log run one after the other. The
    // lock ends with the transaction.
    void lockLog(const QString& table);

    bool isServer() const { return m_server; }

    // How long a statement on an SQLite file waits while another program
    // writes to it (an import holds the file until it commits) before it
    // fails: a few seconds by default, so that a window does not hang; a
    // job run by cron can wait for an import to end. A server's readers
    // never wait for its writers.
    void setLockWait(int milliseconds);

private:
    // The engine's own interfaces are for store/ alone, so that no other
    // module comes to depend on which engine it talks to: the bulk paths
    // (friends) and the store's internal access (store/NativeHandles.h).
    friend class BulkInsert;
    friend class BulkSelect;
    friend class NativeHandles;

    // The native handle of the open connection, for the bulk paths: the
    // SQLite handle, or null on a server; the libpq connection of a server,
    // or null for SQLite.
    sqlite3* nativeHandle();
    pg_conn* serverHandle();
    QSqlDatabase connection();

    // The statement as the engine wants it: on a server, LIKE compares byte
    // by byte, ignoring the case of ASCII letters only, as SQLite does.
    QString dialect(const QString& sql) const;
    // The statement's "?" placeholders as $1, $2 ... for libpq, with the
    // dialect applied; the values as libpq's texts (null for NULL).
    QByteArray serverText(const QString& sql) const;
    static std::vector<QByteArray> serverValues(const QVariantList& binds, std::vector<const char*>& pointers);
    // Ends a COPY still running: no other statement may run on the
    // connection meanwhile. Throws Error when the server refuses its rows.
    void endBulkInsert();
    // Throws Error naming the database and the cause (a lost connection is
    // told apart from a refused statement).
    [[noreturn]] void fail(EngineFailure failure, const QString& engineText);

    QSqlQuery prepared(const QString& sql, const QVariantList& binds);
    // A statement on a server in one round trip (Qt's driver takes three:
    // prepare, execute, deallocate); the result is owned by the caller.
    pg_result* serverStatement(const QString& sql, const QVariantList& binds);
    void openServer(QSqlDatabase& db);
    void createServerSchema(QSqlDatabase& db);
    // Refuses a file location no database can be opened at, in words the
    // user can act on (the engine's own are vaguer).
    void checkFileLocation() const;
    // Refuses tables of the same names with other columns; returns how many
    // of the log tables are there.
    int checkTables(QSqlDatabase& db);
    QString serverCause(const QString& engineText) const;

    QString m_filePath;
    QString m_connectionName;
    bool m_open = false;
    bool m_server = false;
    int m_lockWaitMs = 5000; // see setLockWait
    BulkInsert* m_activeCopy = nullptr;
    int m_activeScans = 0;   // BulkSelects reading on the connection
    QString m_deferredError; // a COPY that failed after its BulkInsert was gone
};

} // namespace zarvum
