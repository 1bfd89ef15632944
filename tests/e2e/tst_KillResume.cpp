// zarvum-cli import killed with SIGKILL at any moment, then resumed: every
// line of the log is stored exactly once, for both logs and both methods.
#include "store/Database.h"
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

namespace {

using test::cliPath;

// n lines, each with its own user (sender), three lines a second, so that
// kills land inside seconds with several lines.
QByteArray logOf(bool mail, int n)
{
    return test::numberedLogLines(mail, 0, n);
}

struct Outcome {
    bool finished = false; // exited by itself with code 0
    bool killed = false;   // died of SIGKILL
};

// Runs one import; kills it after killAfterMs unless it is negative.
Outcome runImport(const QTemporaryDir& dir, bool mail, const QString& method, int killAfterMs,
                  bool killAfterCommit = false)
{
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (killAfterCommit)
        env.insert("ZARVUM_TEST_KILL_AFTER_COMMIT", "1");
    p.setProcessEnvironment(env);
    p.start(cliPath(), {"import", mail ? "mail" : "http", dir.filePath("server.log"), "--resume", "--method", method,
                        "--db", dir.filePath("zedezi.mdb"), "--ini", dir.filePath("kerio.ini")});
    if (!p.waitForStarted())
        qFatal("zarvum-cli did not start");
    if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs))
        ::kill(pid_t(p.processId()), SIGKILL);
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(120000))
        qFatal("zarvum-cli did not finish");
    const bool normal = p.exitStatus() == QProcess::NormalExit;
    return {normal && p.exitCode() == 0, !normal};
}

} // namespace

class TstKillResume : public QObject {
    Q_OBJECT
private slots:
    void everyLineOnceAfterKills_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("method");
        QTest::newRow("http offset") << false << "offset";
        QTest::newRow("http time") << false << "time";
        QTest::newRow("mail offset") << true << "offset";
        QTest::newRow("mail time") << true << "time";
    }
    void everyLineOnceAfterKills()
    {
        QFETCH(bool, mail);
        QFETCH(QString, method);
        QTemporaryDir dir;
        const int total = 120000;
        const QByteArray log = logOf(mail, total);
        // The log grows between the imports, as a live log does; some
        // imports are killed while they read, one right after its commit.
        const int parts = 4;
        int killAfter = 5;
        int kills = 0;
        for (int part = 1; part <= parts; ++part) {
            QFile file(dir.filePath("server.log"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(log.left(log.size() * part / parts)) > 0);
            file.close();
            if (part == 2) // dies between the commit and the settings write
                QVERIFY(runImport(dir, mail, method, -1, true).killed);
            for (int tries = 0; tries < 3; ++tries) {
                kills += runImport(dir, mail, method, killAfter).killed ? 1 : 0;
                killAfter = killAfter * 3 % 400 + 7;
            }
            QVERIFY(runImport(dir, mail, method, -1).finished);
        }

        QVERIFY(kills > 0); // some imports did die while they ran

        Database db(dir.filePath("zedezi.mdb"));
        RowSet rows = db.select(QStringLiteral("SELECT count(*) AS n, count(DISTINCT %1) AS d FROM %2")
                                    .arg(mail ? "FromMail" : "Users", mail ? "mail" : "http"));
        QVERIFY(rows.next());
        QCOMPARE(rows.number("d"), qint64(total));
        QCOMPARE(rows.number("n"), qint64(total));
    }
};

QTEST_GUILESS_MAIN(TstKillResume)
#include "tst_KillResume.moc"
