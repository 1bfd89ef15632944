#pragma once

#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace zarvum {

class Database;

// One prepared INSERT run many times on the native handle of the connection:
// the fast path of an import, where QSqlQuery's per-row overhead would cost
// more than the engine itself. It runs inside whatever transaction the
// Database has begun; it opens none of its own.
//
// Text is bound as UTF-8 bytes. bindText keeps only a pointer: the bytes must
// stay valid and unchanged until insert() has run (they are typically a view
// into the line being imported), so every row binds all its values anew.
// bindTextCopy lets the engine take its own copy. Parameters are numbered from
// 1, in the order of the "?" of the statement.
class BulkInsert {
public:
    // Throws Error with the engine's message when the statement does not
    // compile (a missing table, a misspelt column).
    BulkInsert(Database& db, const QString& sql);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void bindText(int index, QByteArrayView utf8);
    void bindTextCopy(int index, QByteArrayView utf8);
    void bindInt64(int index, qint64 value);

    // Runs the statement with the values bound for this row and makes it ready
    // for the next one. Throws Error with the engine's message when the engine
    // refuses the row; the caller decides whether to roll back.
    void insert();

private:
    [[noreturn]] void fail(const char* what) const;

    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_fileName;
};

} // namespace zarvum
