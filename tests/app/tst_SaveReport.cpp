/*
 * Drives the main window's save-report button through scripted dialogs and checks what ends up on
 * disk. A helper imports a two-line web log and builds a summary with every section ticked. Each
 * test then sets the folder the fixture's dialog will return, clicks the button and inspects the
 * recorded errors and infos and the HTML files written. The cases are: no summary built yet, a
 * cancelled folder choice, a saved folder whose index matches the summary shown, and a folder of
 * unrelated files that is refused and left untouched.
 */
#include "support/ScriptedDialogs.h"

#include "export/ReportExport.h"
#include "support/TestSupport.h"
#include "reports/Link.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// Removes the style block, then every remaining tag, so two pages compare by visible text alone.
// The dot does not match a newline without the dot-matches-newline option, so the style pattern
// only removes a style block written on one line.
QString textOf(const QString& page)
{
    QString t = page;
    t.remove(QRegularExpression(QStringLiteral("<style.*</style>")));
    t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return t;
}

std::unique_ptr<MainWindow> windowWithReport(WindowFixture& f)
{
    // The two requests are on 18 and 19 April 2006, sized 5120 and 1048576 bytes, and the second
    // comes from a user with a Cyrillic name. The April period set below keeps both lines.
    const QString log = writeFile(f.dir, "http.log",
                                  "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET "
                                  "http://intranet/news/today.html HTTP/1.1\" 200 5120 0\r\n"
                                  "192.168.0.16 - Иван [19/Apr/2006:08:00:00 +0400] \"GET http://www.example.com/a "
                                  "HTTP/1.1\" 200 1048576 0\r\n");
    auto window = f.open();
    window->show();
    loadHttpLog(f, window.get(), log);
    setPeriod(window.get(), QDate(2006, 4, 1), QDate(2006, 4, 30));
    // Ticking every section before CreateResult gives the summary linked pages for users,
    // addresses and sites, which the save tests count.
    control<QCheckBox>(window.get(), "CheckAllDetal")->click();
    control<QPushButton>(window.get(), "CreateResult")->click();
    f.dialogs.infos.clear(); // the import's message
    return window;
}

} // namespace

// «Сохранить отчёт…»: the summary last built and its pages go to a folder.
class TstSaveReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void nothingToSaveBeforeASummary()
    {
        WindowFixture f;
        auto window = f.open();
        f.dialogs.folderToChoose = f.dir.filePath("pub");
        control<QPushButton>(window.get(), "ButtonSaveReport")->click();
        // With no summary built, the button shows one error pointing to «Сформировать», opens no
        // folder dialog and creates no folder.
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(f.dialogs.errors[0].contains("«Сформировать»"));
        QVERIFY(f.dialogs.fileDialogs.isEmpty());
        QVERIFY(!QFile::exists(f.dir.filePath("pub")));
    }

    void savesTheSummaryShownWithItsPages()
    {
        WindowFixture f;
        auto window = windowWithReport(f);
        QCOMPARE(f.dialogs.errors, QStringList());
        const QString summary = window->currentPage();
        // Controls changed after the summary do not change what is saved.
        control<QDateEdit>(window.get(), "StartDate")->setDate(QDate(2006, 4, 19));

        // An empty folder choice is how the scripted dialog answers a cancel: nothing is written
        // and no message follows.
        f.dialogs.folderToChoose = QString();
        control<QPushButton>(window.get(), "ButtonSaveReport")->click();
        QVERIFY(!QFile::exists(f.dir.filePath("pub")));

        f.dialogs.folderToChoose = f.dir.filePath("pub");
        control<QPushButton>(window.get(), "ButtonSaveReport")->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(f.dialogs.infos.size(), 1);
        // The page count quoted in the message is checked against the number of .html files
        // actually written to the folder.
        const int pages = QDir(f.dir.filePath("pub")).entryList({"*.html"}, QDir::Files).size();
        QVERIFY2(f.dialogs.infos[0].contains(QStringLiteral("(страниц: %1)").arg(pages)),
                 qPrintable(f.dialogs.infos[0]));
        const QString index = QString::fromUtf8(readFile(f.dir.filePath("pub/index.html")));
        QCOMPARE(textOf(index), textOf(summary));
        // The page that exportFileName names for the link to Иван must mention the address that
        // user requested in the log.
        const QString userPage = f.dir.filePath("pub/" + exportFileName(Link{"5", "Иван"}));
        QVERIFY(QString::fromUtf8(readFile(userPage)).contains("http://www.example.com"));
        QVERIFY(pages >= 7); // index, 2 users, 2 addresses, a month, sites
    }

    void aFolderOfOtherFilesIsRefused()
    {
        WindowFixture f;
        auto window = windowWithReport(f);
        // The chosen folder already holds an unrelated file. Saving must fail with an error that
        // names the folder, write no info message and leave the file's bytes as they were.
        writeFile(f.dir, "docs/letter.txt", "keep me");
        f.dialogs.folderToChoose = f.dir.filePath("docs");
        control<QPushButton>(window.get(), "ButtonSaveReport")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors[0].startsWith("Отчёт не сохранён: ") &&
                     f.dialogs.errors[0].contains(f.dir.filePath("docs")),
                 qPrintable(f.dialogs.errors[0]));
        QCOMPARE(readFile(f.dir.filePath("docs/letter.txt")), QByteArray("keep me"));
        QVERIFY(f.dialogs.infos.isEmpty());
    }
};

QTEST_MAIN(TstSaveReport)
#include "tst_SaveReport.moc"
