#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace zarvum {

class Database;
enum class EngineFailure;

// One SELECT read forward on the native handle of the connection: the fast
// path of reports that pass over millions of rows, where QSqlQuery's copy of
// every value into a QVariant costs several times what the engine does.
// Values are read by column number (from 0, in the order of the statement's
// result columns); text comes as a view of the engine's UTF-8 bytes that is
// valid until the next call of next().
//
// On a server the rows come through a cursor, a block at a time, so that
// other statements may run on the connection between two rows.
class BulkSelect {
public:
    enum class Type { Integer, Real, Text, Blob, Null };

    // Binds the values to the "?" of the statement in order (64-bit whole
    // numbers, floating point, text; a null QVariant binds NULL). Throws Error
    // with the engine's message when the statement does not compile.
    BulkSelect(Database& db, const QString& sql, const QVariantList& binds = {});
    ~BulkSelect();
    BulkSelect(const BulkSelect&) = delete;
    BulkSelect& operator=(const BulkSelect&) = delete;

    // Moves to the next row; false after the last one. Throws Error with the
    // engine's message when the engine fails.
    bool next();

    Type type(int column) const;
    QByteArrayView text(int column) const;
    qint64 integer(int column) const;

    // A column's type with its text or whole number (the other member is
    // left empty), read in one call: what a pass over millions of rows uses.
    struct Value {
        Type type = Type::Null;
        QByteArrayView text;
        qint64 integer = 0;
    };
    Value value(int column) const;

private:
    [[noreturn]] void fail(EngineFailure failure) const;

    static constexpr qint64 kMapSize = qint64(1) << 31;

    void openCursor(const QString& sql, const QVariantList& binds);
    // Runs a statement of the cursor's own; false with the message on failure.
    bool run(const QByteArray& statement, QString* message = nullptr);

    Database& m_db;
    pg_conn* m_conn = nullptr;
    pg_result* m_block = nullptr;
    int m_row = -1;
    bool m_lastBlock = false;
    bool m_ownTransaction = false;
    QByteArray m_cursor;

    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_fileName;
};

} // namespace zarvum
