// Stopping an import (its button, Esc, closing the window) and closing a
// window whose settings file cannot be written, through the real window.
#include "support/ScriptedDialogs.h"
#include "app/WindowTexts.h"

#include "common/Numbers.h"
#include "common/ValueMessages.h"
#include "settings/IniFile.h"
#include "store/Database.h"
#include "store/ImportLedger.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace zarvum;
using namespace zarvum::test;

namespace {

qint64 count(Database& db, const QString& sql)
{
    RowSet rows = db.select(sql);
    rows.next();
    return rows.number("n");
}

// What an import leaves behind: the rows, the ledger and the resume state
// the settings file mirrors.
struct Stored {
    qint64 rows = 0;
    qint64 ledgerRecords = 0;
    qint64 ledgerEnd = -1;
    QStringList resumeKeys;
    bool operator==(const Stored&) const = default;
};

Stored storedOf(Database& db, const QString& iniPath, bool mail)
{
    Stored s;
    s.rows = count(db, mail ? "SELECT COUNT(*) AS n FROM mail" : "SELECT COUNT(*) AS n FROM http");
    s.ledgerRecords = count(db, "SELECT COUNT(*) AS n FROM imported_ranges");
    if (const auto last = ImportLedger(db).lastRecord(mail ? LogKind::Mail : LogKind::Web))
        s.ledgerEnd = last->endOffset;
    const QStringList keys = mail ? QStringList{"EndMail", "EndTimeMail", "EndMailOffset"}
                                  : QStringList{"EndHttp", "EndTimeHttp", "EndHttpOffset"};
    for (const QString& key : keys)
        s.resumeKeys << ReadIniString(iniPath, "setup", key);
    return s;
}

char* toString(const Stored& s)
{
    return QTest::toString(QStringLiteral("rows %1, ledger %2 ending at %3, settings %4")
                               .arg(s.rows)
                               .arg(s.ledgerRecords)
                               .arg(s.ledgerEnd)
                               .arg(s.resumeKeys.join('|')));
}

// "name:1" for every enabled widget, "name:0" for the others, in tree order.
QStringList enabledStates(QWidget* window)
{
    QStringList states;
    for (QWidget* w : window->findChildren<QWidget*>())
        states << w->metaObject()->className() + QStringLiteral("/") + w->objectName() + (w->isEnabled() ? ":1" : ":0");
    return states;
}

// Runs action once, from the window's own event handling in the middle of
// the import (the first time its progress bar moves).
void duringImport(QProgressBar* bar, std::function<void()> action)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(bar, &QProgressBar::valueChanged, bar,
                                   [connection, action = std::move(action)](int value) {
                                       if (value <= 0)
                                           return;
                                       QObject::disconnect(*connection);
                                       QTimer::singleShot(0, action);
                                   });
}

// A file or folder that not even root may change: write permission taken
// away and, where the file system and the rights allow it, the immutable flag
// set. Undone at the end so that the temporary folder can be removed.
class Locked {
public:
    ~Locked()
    {
        for (const QString& path : m_paths) {
            setImmutable(path, false);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    void lock(const QString& path)
    {
        m_paths << path;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        setImmutable(path, true);
    }

private:
    static void setImmutable(const QString& path, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    QStringList m_paths;
};

// Whether a new file can still be made in the folder, or the file replaced
// as the settings are written (a new file renamed over it).
bool stillWritable(const QString& folder, const QString& file)
{
    const QString probe = QDir(folder).filePath("probe.tmp");
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.close();
    const bool replaced = ::rename(QFile::encodeName(probe).constData(),
                                   QFile::encodeName(file + ".probe").constData()) == 0 &&
                          ::rename(QFile::encodeName(file + ".probe").constData(),
                                   QFile::encodeName(file).constData()) == 0;
    QFile::remove(probe);
    QFile::remove(file + ".probe");
    return replaced;
}

} // namespace

class TstStopAndClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Stopped with its button or with Esc, an import leaves nothing behind:
    // the next import stores every new line once.
    void stoppedImportLeavesNothing_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("escape");
        QTest::newRow("web, button") << false << false;
        QTest::newRow("web, Esc") << false << true;
        QTest::newRow("mail, button") << true << false;
        QTest::newRow("mail, Esc") << true << true;
    }
    void stoppedImportLeavesNothing()
    {
        QFETCH(bool, mail);
        QFETCH(bool, escape);
        const char* pathName = mail ? "PatchMail" : "PatchHttp";
        const char* loadName = mail ? "LoadMail" : "LoadHttp";
        const char* stopName = mail ? "StopMail" : "StopHttp";
        const char* barName = mail ? "ProgressBar2" : "ProgressBar1";
        const char* lastName = mail ? "EndTextMail" : "EndTextHttp";
        WindowFixture f;
        const int first = 2000;
        const int more = 150000;
        const QString log = writeFile(f.dir, "server.log", numberedLogLines(mail, 0, first));
        auto window = f.open();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(1);
        control<QLineEdit>(window.get(), pathName)->setText(log);
        auto* load = control<QPushButton>(window.get(), loadName);
        auto* stop = control<QPushButton>(window.get(), stopName);
        auto* bar = control<QProgressBar>(window.get(), barName);
        f.dialogs.answers = {true};
        load->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QVERIFY(!stop->isEnabled());

        writeFile(f.dir, "server.log", numberedLogLines(mail, 0, first) + numberedLogLines(mail, first, more));
        const Stored before = storedOf(window->database(), f.iniPath, mail);
        QCOMPARE(before.rows, first);
        const QString lastRecord = control<QLabel>(window.get(), lastName)->text();
        const QStringList enabledBefore = enabledStates(window.get());

        bool stopEnabledDuring = false;
        bool loadEnabledDuring = true;
        duringImport(bar, [&] {
            stopEnabledDuring = stop->isEnabled();
            loadEnabledDuring = load->isEnabled();
            if (escape)
                QTest::keyClick(window.get(), Qt::Key_Escape);
            else
                QTest::mouseClick(stop, Qt::LeftButton);
        });
        f.dialogs.infos.clear();
        f.dialogs.answers = {true};
        load->click();

        QVERIFY(stopEnabledDuring);
        QVERIFY(!loadEnabledDuring);
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(f.dialogs.infos.size(), 1);
        QVERIFY2(f.dialogs.infos[0].contains(QStringLiteral("остановлена: в базу ничего не записано")),
                 qPrintable(f.dialogs.infos[0]));
        QVERIFY(f.dialogs.infos[0].contains(log));
        QCOMPARE(storedOf(window->database(), f.iniPath, mail), before);
        QCOMPARE(control<QLabel>(window.get(), lastName)->text(), lastRecord);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(stop->text(), QStringLiteral("Остановить"));
        QCOMPARE(enabledStates(window.get()), enabledBefore);
        QVERIFY(window->isVisible());

        // Resumed where the last finished import ended: every line once.
        f.dialogs.infos.clear();
        f.dialogs.answers = {true};
        load->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(f.dialogs.infos.size(), 1);
        QVERIFY2(f.dialogs.infos[0].startsWith(QStringLiteral("Загружено строк: ") + groupedNumber(more)),
                 qPrintable(f.dialogs.infos[0]));
        QCOMPARE(storedOf(window->database(), f.iniPath, mail).rows, first + more);
        QCOMPARE(count(window->database(), mail ? "SELECT COUNT(DISTINCT FromMail) AS n FROM mail"
                                                : "SELECT COUNT(DISTINCT Users) AS n FROM http"),
                 first + more);
    }

    // Closing during an import asks first; No (also the answer of Esc and
    // Enter) keeps importing, Yes stops it, rolls it back and closes.
    void closingDuringImportAsksToStop_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("keep importing") << false;
        QTest::newRow("stop and close") << true;
    }
    void closingDuringImportAsksToStop()
    {
        QFETCH(bool, stop);
        WindowFixture f;
        const int lines = 150000;
        const QString log = writeFile(f.dir, "server.log", numberedLogLines(false, 0, lines));
        auto window = f.open();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(1);
        control<QLineEdit>(window.get(), "PatchHttp")->setText(log);
        const Stored before = storedOf(window->database(), f.iniPath, false);

        bool closedDuring = true;
        duringImport(control<QProgressBar>(window.get(), "ProgressBar1"), [&] { closedDuring = window->close(); });
        f.dialogs.answers = {true, stop};
        control<QPushButton>(window.get(), "LoadHttp")->click();

        QVERIFY(!closedDuring);
        QCOMPARE(f.dialogs.questions, (QStringList{texts::kResumeQuestion, texts::kStopImportQuestion}));
        QCOMPARE(f.dialogs.errors, QStringList());
        QVERIFY(!window->isImporting());
        if (stop) {
            QVERIFY(!window->isVisible());
            // The one who closed the window knows; no message keeps it open.
            QCOMPARE(f.dialogs.infos, QStringList());
            QCOMPARE(storedOf(window->database(), f.iniPath, false), before);
        } else {
            QVERIFY(window->isVisible());
            QCOMPARE(f.dialogs.infos.size(), 1);
            QCOMPARE(storedOf(window->database(), f.iniPath, false).rows, lines);
            QVERIFY(window->close());
        }
    }

    // A settings file that cannot be written: the window says so once when
    // it closes, and closes.
    void unwritableSettingsDoNotKeepTheWindowOpen_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("read-only folder") << "folder";
        QTest::newRow("file that cannot be replaced") << "file";
        QTest::newRow("a file where the folder should be") << "blocker";
    }
    void unwritableSettingsDoNotKeepTheWindowOpen()
    {
        QFETCH(QString, layout);
        WindowFixture f;
        const QByteArray original = "[setup]\nCenaInMb= 2,00\n";
        Locked locked;
        if (layout == QLatin1String("blocker")) {
            writeFile(f.dir, "blocker", "x");
            f.iniPath = f.dir.filePath("blocker/kerio.ini");
        } else {
            QVERIFY(QDir(f.dir.path()).mkdir("settings"));
            f.iniPath = writeFile(f.dir, "settings/kerio.ini", original);
            locked.lock(layout == QLatin1String("folder") ? f.dir.filePath("settings") : f.iniPath);
            if (stillWritable(f.dir.filePath("settings"), f.iniPath))
                QSKIP("this user may still change the file (no rights to set the immutable flag)");
        }
        const QString refused = unwritableSettingsText(f.iniPath);
        auto window = f.open();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Storing the resume method at start-up failed, the window opened.
        QCOMPARE(f.dialogs.errors, QStringList{refused});
        f.dialogs.errors.clear();

        // The site list is stored when it loses the focus, which closing
        // takes from it: still one message.
        control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(1);
        auto* sites = control<QPlainTextEdit>(window.get(), "BlockSyte");
        sites->setFocus();
        QTest::keyClicks(sites, "intranet");
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(f.dialogs.errors, QStringList{texts::notStoredAtClose(refused)});
        QVERIFY(f.dialogs.errors[0].contains(QDir::toNativeSeparators(f.iniPath)));
        if (layout != QLatin1String("blocker"))
            QCOMPARE(readFile(f.iniPath), original);
    }
};

QTEST_MAIN(TstStopAndClose)
#include "tst_StopAndClose.moc"
