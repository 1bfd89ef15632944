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

namespace zarvum {

class Database;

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
    int indexOf(const QString& name) const;

    QSqlQuery m_query;
};

// The log database: the one connection of the program, opened on the first
// statement. When the file or one of its tables is missing the tables are
// created (http and mail, with Kolvo defaulting to 1 so a row counts one
// message). Values never enter SQL text: every statement takes bound values
// for its "?" placeholders, in order.
//
// Engine specifics live here and nowhere else: the SQL functions Day(),
// Month() and Year() over the dd.mm.yyyy text of Datka, and zfold(), the
// Unicode case fold used for matching that ignores letter case beyond ASCII.
class Database {
public:
    // filePath: the SQLite file (zedezi.mdb in the working directory for the
    // window). Nothing is opened until the first statement.
    explicit Database(QString filePath);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& filePath() const { return m_filePath; }

    // Opens the connection and creates what is missing. Throws Error with the
    // file name and the engine's message when the file cannot be opened.
    void ensureOpen();
    bool isOpen() const { return m_open; }

    RowSet select(const QString& sql, const QVariantList& binds = {});
    // A statement without rows; returns the number of rows it changed.
    qint64 execute(const QString& sql, const QVariantList& binds = {});

    void beginTransaction();
    void commit();
    void rollback() noexcept;

    // The native handle of the open connection, for the bulk insert of an
    // import (store/ only).
    sqlite3* nativeHandle();
    QSqlDatabase connection();

private:
    QSqlQuery prepared(const QString& sql, const QVariantList& binds);
    [[noreturn]] void fail(const QString& what, const QString& engineText) const;

    QString m_filePath;
    QString m_connectionName;
    bool m_open = false;
};

} // namespace zarvum
