#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "store/WebSums.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace zarvum {

class Database;
enum class EngineFailure;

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
//
// On a server the statement must be "INSERT INTO table (columns) VALUES
// (?, ...)": its rows go to the server as one COPY, so a refused row may only
// be reported when the COPY ends (at the next statement or the commit), and
// the whole transaction fails with it. Rows of the web log also add to the
// server's sums per day, address, user and site (store/WebSums.h), sent after
// them in the same transaction.
class BulkInsert {
public:
    // Throws Error with the engine's message when the statement does not
    // compile (a missing table, a misspelt column).
    BulkInsert(Database& db, const QString& sql);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // The bytes of sums held before they are sent in the middle of an import
    // (16 MiB; tests make it small to send them in pieces).
    static void setSumsSendBytes(size_t bytes);

    void bindText(int index, QByteArrayView utf8);
    void bindTextCopy(int index, QByteArrayView utf8);
    void bindInt64(int index, qint64 value);

    // Runs the statement with the values bound for this row and makes it ready
    // for the next one. Throws Error with the engine's message when the engine
    // refuses the row; the caller decides whether to roll back.
    void insert();

private:
    friend class Database;
    [[noreturn]] void fail(EngineFailure failure) const;
    // Server: the value of a column as COPY text, escaped.
    void setField(int index, QByteArrayView utf8);
    void startCopy();
    // Starts a COPY ... FROM STDIN; throws Error when the server refuses it.
    void beginCopy(const char* statement);
    // Sends the rest of a COPY's text and ends it; throws Error when the
    // server refused a row or the connection failed.
    void finishCopy(std::string_view rest);
    void sendBuffer();
    // Sends what is buffered and ends the COPY; throws Error when the server
    // refused a row or the connection failed.
    void endCopy();
    // Sends the sums gathered so far, a COPY for each table.
    void copySums();
    void keepWebSums(const QString& table, const QString& columnList);
    void addToSums();

    Database& m_db;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_fileName;

    pg_conn* m_conn = nullptr;
    QByteArray m_copyStatement;
    std::vector<std::string> m_fields; // COPY text of each column of the row
    std::string m_buffer;              // rows not yet sent
    bool m_copying = false;
    std::vector<WebSumsKeeper> m_sums; // on a server, for http
    // The size of the row, for the sums (the position of none when there
    // are no sums): what was bound for it last.
    size_t m_sizeField = size_t(-1);
    enum class SizeBound { Null, Number, Text } m_sizeBound = SizeBound::Null;
    qint64 m_size = 0;
    bool m_sumsAnalysed = false;
};

} // namespace zarvum
