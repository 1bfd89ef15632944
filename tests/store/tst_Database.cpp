/*
 * Checks the Database wrapper over an SQLite file. The file and its tables appear only when the
 * first statement runs. Table, column and function names may be written in any case, and DAY,
 * month and Year take the day, month and year from dd.MM.yyyy text. Sums stay 64-bit. Every
 * failure throws an Error whose message names the database file and the cause. A location that
 * holds no database of this program is refused without being changed, and a file locked by another
 * writer is reported as busy. Other QtSql connections are made directly to set up foreign tables
 * and locks.
 */
#include "common/Error.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

namespace {

// A line of log text, written as file content that is not an SQLite database.
const char kNotADatabase[] = "1146441600 192.168.0.10 - ivanov [01/May/2006:00:00:00 +0400] "
                             "\"GET http://example.com/ HTTP/1.1\" 200 1024\n";

} // namespace

class TstDatabase : public QObject {
    Q_OBJECT
private slots:
    void createsFileAndTablesOnFirstStatement()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("zedezi.mdb");
        {
            Database db(path);
            // Constructing a Database touches nothing on disk.
            QVERIFY(!QFile::exists(path));
            // Kolvo is left out of the insert so that its default can be read back; "a'b" is a
            // bound value, so the quote is stored as is.
            db.execute("INSERT INTO mail (tip, Datka, UDatka, FromMail, ToMail, SizeMail) VALUES (?,?,?,?,?,?)",
                       {2, "18.04.2006", 1145318400, "a'b", "c", 10});
            QVERIFY(QFile::exists(path));
        }
        Database db(path);
        // Table, column and function names are deliberately mixed in case, and result columns are
        // looked up in yet another case below.
        RowSet rows = db.select("SELECT FromMail, Sum(kolvo) as Kolvo, DAY(datka) AS d, month(DATKA) m, Year(Datka) y "
                                "FROM MAIL GROUP BY FromMail");
        QVERIFY(rows.next());
        QCOMPARE(rows.text("frommail"), QStringLiteral("a'b"));
        QCOMPARE(rows.number("kolvo"), 1); // Kolvo defaults to one message
        // DAY, month and Year split the Datka text "18.04.2006" into 18, 4 and 2006.
        QCOMPARE(rows.number("D"), 18);
        QCOMPARE(rows.number("m"), 4);
        QCOMPARE(rows.number("y"), 2006);
        QVERIFY(!rows.next());
    }

    void reportsEngineErrorsWithContext()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        const QString message = test::errorOf([&] { db.select("SELECT nosuchcolumn FROM http"); });
        QVERIFY2(message.contains("nosuchcolumn"), qPrintable(message));
        QVERIFY(message.contains("zedezi.mdb"));
        // A folder in place of the file cannot be opened.
        Database bad(dir.path());
        QVERIFY_THROWS_EXCEPTION(Error, bad.ensureOpen());
    }

    // A location no database of this program can be at is refused in words
    // that name what is wrong there, and the file found there is left as it
    // was (a program's database chosen by mistake must not gain our tables).
    void refusesWhatIsNoDatabaseOfThisProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("otherTable");
        QTest::addColumn<QString>("cause");
        QTest::newRow("a folder") << "folder" << QByteArray() << QString() << "— это папка, а не файл базы данных";
        // %1 is replaced later by the native path of the missing folder, which the message must
        // name.
        QTest::newRow("in a missing folder") << "missing/zedezi.mdb" << QByteArray() << QString() << "папки «%1» нет";
        QTest::newRow("a text file") << "http.log" << QByteArray(kNotADatabase) << QString()
                                     << "не является базой данных SQLite";
        // A table http exists but lacks datatimes, so the file belongs to another program.
        QTest::newRow("another program's http table")
            << "other.db" << QByteArray() << "CREATE TABLE http (a TEXT, b INTEGER)"
            << "есть таблица http без столбца datatimes";
        QTest::newRow("another program's mail table")
            << "other.db" << QByteArray() << "CREATE TABLE mail (tip INTEGER, datatimes TEXT)"
            << "есть таблица mail без столбца Datka";
        // None of this program's tables exist, but other tables do.
        QTest::newRow("another program's database")
            << "places.sqlite" << QByteArray() << "CREATE TABLE places (url TEXT)"
            << "нет таблиц этой программы, но есть другие";
    }

    void refusesWhatIsNoDatabaseOfThisProgram()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, otherTable);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (name == "folder")
            QVERIFY(QDir(dir.path()).mkdir(name));
        if (!content.isEmpty())
            test::writeFile(dir, name, content);
        // The foreign table is created through a separate QtSql connection. The inner block
        // destroys the QSqlDatabase handle before removeDatabase, which Qt needs in order to drop
        // the connection while no handle is still in use.
        if (!otherTable.isEmpty()) {
            const QString connection = QStringLiteral("other");
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", connection);
                other.setDatabaseName(path);
                QVERIFY(other.open());
                QSqlQuery q(other);
                QVERIFY(q.exec(otherTable));
            }
            QSqlDatabase::removeDatabase(connection);
        }
        // The bytes taken here are compared afterwards to prove the refused file was not changed.
        const QByteArray before = QFileInfo(path).isFile() ? test::readFile(path) : QByteArray();

        Database db(path);
        const QString message = test::errorOf([&] { db.ensureOpen(); });
        cause.replace("%1", QDir::toNativeSeparators(dir.filePath("missing")));
        QVERIFY2(message.contains(cause), qPrintable(message));
        // A refused location leaves the Database closed.
        QVERIFY(!db.isOpen());
        if (QFileInfo(path).isFile())
            QCOMPARE(test::readFile(path), before);
        else
            QVERIFY(!QFile::exists(path) || QFileInfo(path).isDir());
    }

    // While another program writes to the file longer than a statement
    // waits, the message says the database is busy and what to do, whether
    // the connection is new or was open before.
    void aFileAnotherProgramWritesToIsBusy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("zedezi.mdb");
        Database open(path);
        open.ensureOpen();
        // The short lock wait makes the blocked statement give up quickly.
        open.setLockWait(50);
        const QString connection = QStringLiteral("writer");
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", connection);
            writer.setDatabaseName(path);
            QVERIFY(writer.open());
            QSqlQuery q(writer);
            // The exclusive transaction holds the file's lock until the ROLLBACK, so every
            // statement from the other connections meets the lock.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            Database fresh(path);
            fresh.setLockWait(50);
            // Both the connection opened before the lock and one first opened while the lock is
            // held must give the busy message.
            for (Database* db : {&open, &fresh}) {
                const QString message = test::errorOf([&] { db->select("SELECT count(*) AS n FROM http"); });
                QVERIFY2(message.contains("Ошибка базы данных «zedezi.mdb»: она занята другой программой"),
                         qPrintable(message));
                QVERIFY2(message.contains("повторите, когда запись закончится"), qPrintable(message));
            }
            QVERIFY(q.exec("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(connection);
        // Once the writer has rolled back and its connection is removed, the earlier connection
        // works again.
        QVERIFY(open.select("SELECT count(*) AS n FROM http").next());
    }

    void sizesAre64Bit()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        for (int i = 0; i < 3; ++i)
            db.execute("INSERT INTO http (Users, Sizes) VALUES (?, ?)", {"u", qint64(3) << 30});
        RowSet rows = db.select("SELECT Sum(Sizes) as Sizes FROM HTTP");
        QVERIFY(rows.next());
        QCOMPARE(rows.number("sizes"), qint64(9) << 30);
    }
};

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_Database.moc"
