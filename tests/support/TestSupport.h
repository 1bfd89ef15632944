#pragma once

#include "common/LogKind.h"
#include "import/LogImport.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>

namespace zarvum {
class Database;
}

namespace zarvum::test {

// Writes bytes to dir/name (creating folders) and returns the full path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Lines from..from+n-1 of a log, line i with a user (sender) of its own
// ("u<i>"), three lines a second from 01.10.2026 00:00: big logs whose every
// line can be told apart, for imports that must store each line once.
QByteArray numberedLogLines(bool mail, int from, int n);

// An import as the window and zarvum-cli run it: the resume mirror is read
// from the settings file iniPath and the new one written back to it.
ImportSummary importWithSettings(Database& db, const QString& iniPath, ImportOptions options,
                                 const ImportProgress& progress = {});
// A clear as the window runs it: the table and ledger, then the mirror's keys.
void clearLogWithSettings(Database& db, const QString& iniPath, LogKind kind);
// The message of the Error that f throws; the empty text when it throws
// none, so that a check of the message fails when the error is missing.
QString errorOf(const std::function<void()>& f);

// The time of a line at 10:00 of a day as each log writes it, the text of
// column datatimes that the pages of a month match: "05/Jan/2007:10:00:00"
// for the web log, "05/Jan/2007 10:00:00" for the mail log.
QString webLineTime(QDate day);
QString mailLineTime(QDate day);

// Inserts one row of the http table on a day, with its datatimes, Datka and
// UDatka; a null variant stores NULL.
void insertWeb(Database& db, QDate day, const QVariant& ip, const QVariant& user, const QVariant& url,
               const QVariant& site, const QVariant& size, const QVariant& lineTime);
void insertWeb(Database& db, QDate day, const QVariant& ip, const QVariant& user, const QVariant& url,
               const QVariant& site, const QVariant& size);
// Inserts one row of the mail table on a day; tip 1 received, 2 sent; count
// messages (Kolvo).
void insertMail(Database& db, int tip, QDate day, const QVariant& from, const QVariant& to, const QVariant& size,
                const QVariant& ip, int count, const QVariant& lineTime);
void insertMail(Database& db, int tip, QDate day, const QVariant& from, const QVariant& to, const QVariant& size,
                const QVariant& ip, int count = 1);

// Rows of the http table whose values group and sort in each engine's own
// way: NULL next to the empty text, letter case, Cyrillic, equal sums, dates
// the month functions do not read, sizes of NULL and 0. Each row holds Datka,
// UDatka, IPklient, Users, Syte and Sizes, in that order.
QList<QVariantList> oddWebRows();
// Inserts one such row (datatimes and Url empty).
void insertWebRow(Database& db, const QVariantList& row);

// A fresh, empty database on the PostgreSQL server of the test command (found
// through PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE), dropped again
// when this object goes. uri() is empty when the variables are absent: the
// test then skips with skipReason(). Every instance has a database of its
// own, so test programs running side by side never meet.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    const QString& uri() const { return m_uri; }
    const QString& name() const { return m_name; }
    static const char* skipReason();
    // Runs a statement as the test server's administrator (in the
    // administrator's own database); fails the program on an error.
    static void adminExecute(const QString& sql);

private:
    QString m_uri;
    QString m_name;
};

// Skips the current test when no server is available.
#define ZARVUM_REQUIRE_SERVER(server)                                                                                  \
    do {                                                                                                               \
        if ((server).uri().isEmpty())                                                                                  \
            QSKIP(zarvum::test::ServerDatabase::skipReason());                                                         \
    } while (false)

} // namespace zarvum::test
