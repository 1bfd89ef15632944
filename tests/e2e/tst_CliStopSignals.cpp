// zarvum-cli import stopped by Ctrl+C (SIGINT) or a plain kill (SIGTERM)
// while it stores lines: it says so, rolls back and leaves the rows, the
// ledger and the settings file as they were, so that the next import stores
// every new line once.
#include "settings/IniFile.h"
#include "store/Database.h"
#include "store/ImportLedger.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <signal.h>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// Snapshot of what an import can change: the row count, the ledger record count, the end offset of
// the last web record (-1 when there is none) and the settings file bytes; the defaulted ==
// compares all four.
struct Stored {
    qint64 rows = 0;
    qint64 ledgerRecords = 0;
    qint64 ledgerEnd = -1;
    QByteArray ini;
    bool operator==(const Stored&) const = default;
};

// Used by QCOMPARE to print two snapshots that differ; it shows the size of the settings file
// rather than its bytes.
char* toString(const Stored& s)
{
    return QTest::toString(QStringLiteral("rows %1, ledger %2 ending at %3, settings file of %4 bytes")
                               .arg(s.rows)
                               .arg(s.ledgerRecords)
                               .arg(s.ledgerEnd)
                               .arg(s.ini.size()));
}

// Reads column n from the first row of a single-value query.
qint64 count(Database& db, const QString& sql)
{
    RowSet rows = db.select(sql);
    rows.next();
    return rows.number("n");
}

Stored storedIn(const QTemporaryDir& dir)
{
    // Opens the directory's database anew for each snapshot.
    Database db(dir.filePath("zedezi.mdb"));
    Stored s;
    s.rows = count(db, "SELECT COUNT(*) AS n FROM http");
    s.ledgerRecords = count(db, "SELECT COUNT(*) AS n FROM imported_ranges");
    if (const auto last = ImportLedger(db).lastRecord(LogKind::Web))
        s.ledgerEnd = last->endOffset;
    s.ini = readFile(dir.filePath("kerio.ini"));
    return s;
}

QStringList importArgs(const QTemporaryDir& dir)
{
    // All three runs use identical arguments, so only the stored state differs between them.
    return {"import",
            "http",
            dir.filePath("server.log"),
            "--resume",
            "--db",
            dir.filePath("zedezi.mdb"),
            "--ini",
            dir.filePath("kerio.ini")};
}

} // namespace

class TstCliStopSignals : public QObject {
    Q_OBJECT
private slots:
    void signalRollsTheImportBack_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("kill") << int(SIGTERM);
    }
    void signalRollsTheImportBack()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        // The first 2000 lines are stored in advance; the 400000 extra lines keep the second
        // import writing long enough for the signal to land.
        const int first = 2000;
        const int more = 400000;
        writeFile(dir, "server.log", numberedLogLines(false, 0, first));
        const ProgramRun firstRun = runProgram(cliPath(), importArgs(dir));
        QVERIFY2(firstRun.exitCode == 0, qPrintable(firstRun.err));
        // Rewrites the log with the same first lines and the new ones appended.
        writeFile(dir, "server.log", numberedLogLines(false, 0, first) + numberedLogLines(false, first, more));
        const Stored before = storedIn(dir);
        QCOMPARE(before.rows, first);

        QProcess p;
        p.start(cliPath(), importArgs(dir));
        QVERIFY(p.waitForStarted());
        // The journal of the database appears with the first row written in
        // the import's transaction: the signal lands in the middle of it.
        const QString journal = dir.filePath("zedezi.mdb-journal");
        // Polls every millisecond; a process that exits before the journal appears also ends the
        // loop.
        while (p.state() == QProcess::Running && !QFile::exists(journal))
            QThread::msleep(1);
        QVERIFY2(p.state() == QProcess::Running, "the import ended before it could be stopped; give it a bigger log");
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(120000));

        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 128 plus the signal, for example 130 for SIGINT or 143 for
        // SIGTERM, shows that the program handled the signal instead of being killed by it.
        QCOMPARE(p.exitCode(), 128 + signal);
        QVERIFY2(err.contains(QStringLiteral("остановлена: в базу ничего не записано")), qPrintable(err));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString());
        // No journal file left behind means the transaction has ended.
        QVERIFY(!QFile::exists(journal));
        QCOMPARE(storedIn(dir), before);

        const ProgramRun again = runProgram(cliPath(), importArgs(dir));
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        Database db(dir.filePath("zedezi.mdb"));
        QCOMPARE(count(db, "SELECT COUNT(*) AS n FROM http"), first + more);
        // Counting distinct users as well as rows shows that no line was stored twice after the
        // resumed import.
        QCOMPARE(count(db, "SELECT COUNT(DISTINCT Users) AS n FROM http"), first + more);
    }
};

// No GUI is needed; the test only runs processes and reads files.
QTEST_GUILESS_MAIN(TstCliStopSignals)
#include "tst_CliStopSignals.moc"
