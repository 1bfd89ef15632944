#include "EndToEnd.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "app/WindowTexts.h"

#include "app/PagedBrowser.h"
#include "reports/Charts.h"
#include "reports/Reports.h"
#include "settings/IniFile.h"
#include "store/Database.h"
#include "support/TestSupport.h"
#include "viewer/PageFrame.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace zarvum;
using namespace zarvum::test;

namespace {

template <class T>
T* find(MainWindow* window, const char* name)
{
    return control<T>(window, name);
}

PagedBrowser* viewOf(MainWindow* window)
{
    return find<PagedBrowser>(window, "WebBrowser");
}

// Keeps a picture of the window as name.png in ZARVUM_SCREENSHOT_DIR, when
// set, to look at (docs/README.md makes the README's picture so).
void keepScreenshot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZARVUM_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// The text of a field of a PDF's information as pdfinfo prints it; nothing
// when pdfinfo is missing.
std::optional<QString> pdfInfo(const QString& pdf, const QString& field)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForStarted() || !info.waitForFinished(60000))
        return std::nullopt;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return QString();
}

} // namespace

// The window's shell as people use it, through the real window offscreen on
// the sample logs: its size, the user and section lists after imports, a
// period in the wrong order, links of either log, the status line, the
// scroll bar and the title of a print job.
class TstWindowShell : public QObject {
    Q_OBJECT

    // The samples imported once, through the window's own buttons; the
    // tests open windows of their own on this database.
    WindowFixture m_samples;

    std::unique_ptr<MainWindow> openOnSamples()
    {
        m_samples.dialogs.errors.clear();
        m_samples.dialogs.answers.clear();
        auto window = m_samples.open();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window is not shown");
        return window;
    }

    static void importSample(MainWindow* window, ScriptedDialogs& dialogs, LogKind kind)
    {
        const bool web = kind == LogKind::Web;
        find<QLineEdit>(window, web ? "PatchHttp" : "PatchMail")->setText(samplePath(web ? "http.log" : "mail.log"));
        dialogs.answers = {true};
        dialogs.infos.clear();
        find<QPushButton>(window, web ? "LoadHttp" : "LoadMail")->click();
        QCOMPARE(dialogs.errors, QStringList());
        QCOMPARE(dialogs.infos.size(), 1);
    }

    static void chooseLog(MainWindow* window, LogKind kind)
    {
        find<QRadioButton>(window, kind == LogKind::Web ? "RadioHttp" : "RadioMail")->click();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        auto window = m_samples.open();
        importSample(window.get(), m_samples.dialogs, LogKind::Web);
        importSample(window.get(), m_samples.dialogs, LogKind::Mail);
    }

    // ---- size and scaling

    // 782 × 553 is where the window opens and the least it can be; what the
    // user adds goes to the report view, the selection keeps its width, and
    // every caption stays whole.
    void resizedWindowGivesTheViewTheRoom()
    {
        auto window = openOnSamples();
        QCOMPARE(window->size(), QSize(782, 553));
        QCOMPARE(window->minimumSize(), QSize(782, 553));
        window->resize(500, 400);
        QCOMPARE(window->size(), QSize(782, 553));
        QCOMPARE(layoutFaults(window.get()), QStringList());

        auto* view = viewOf(window.get());
        auto* users = find<QListWidget>(window.get(), "CheckUsers");
        const QSize viewBefore = view->size();
        const int selectionWidth = users->width();
        window->resize(1280, 800);
        QTRY_COMPARE(view->width(), viewBefore.width() + 1280 - 782);
        QCOMPARE(view->height(), viewBefore.height() + 800 - 553);
        QCOMPARE(users->width(), selectionWidth);
        QCOMPARE(layoutFaults(window.get()), QStringList());
        // The buttons under the view stay at its right edge.
        auto* print = find<QPushButton>(window.get(), "ButtonPrint");
        QVERIFY(window->width() - print->mapTo(window.get(), QPoint(print->width(), 0)).x() <= 8);
    }

    void maximisedWindowFillsTheScreen()
    {
        auto window = openOnSamples();
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        QTRY_COMPARE(window->frameGeometry().size(), window->screen()->availableGeometry().size());
        QCOMPARE(layoutFaults(window.get()), QStringList());
        find<QPushButton>(window.get(), "CreateResult")->click();
        QCOMPARE(m_samples.dialogs.errors, QStringList());
        keepScreenshot(window.get(), QStringLiteral("window"));
        window->showNormal();
        QTRY_COMPARE(window->size(), QSize(782, 553));
    }

    // The window at 150 % and 200 %: a program of its own for each factor,
    // since Qt reads the factor once at start.
    void scaledWindow_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::newRow("150 %") << "1.5";
        QTest::newRow("200 %") << "2";
    }
    void scaledWindow()
    {
        QFETCH(QString, factor);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
        environment.insert(QStringLiteral("ZARVUM_SCALED_RUN"), factor);
        const ProgramRun run = runProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("windowAtItsScale")},
                                          QString(), environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(QStringLiteral("PASS   : TstWindowShell::windowAtItsScale()")), qPrintable(run.out));
    }
    // Run by scaledWindow only: the window drawn with every device pixel (text
    // rendered at the screen's resolution, not enlarged), nothing cut off.
    void windowAtItsScale()
    {
        const QString factor = qEnvironmentVariable("ZARVUM_SCALED_RUN");
        if (factor.isEmpty())
            QSKIP("run by scaledWindow with QT_SCALE_FACTOR set");
        auto window = openOnSamples();
        find<QCheckBox>(window.get(), "CheckCharts")->click();
        find<QPushButton>(window.get(), "CreateResult")->click();
        QCOMPARE(m_samples.dialogs.errors, QStringList());
        QCOMPARE(window->devicePixelRatio(), factor.toDouble());
        // The charts are drawn with the screen's pixels too, at their size in
        // points.
        QTextDocument* document = viewOf(window.get())->document();
        int charts = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                const QUrl name(it.fragment().charFormat().toImageFormat().name());
                const QImage chart = document->resource(QTextDocument::ImageResource, name).value<QImage>();
                QCOMPARE(chart.devicePixelRatio(), factor.toDouble());
                QCOMPARE(chart.size(), QSize(kChartWidth, kChartHeight) * factor.toDouble());
                ++charts;
            }
        }
        QVERIFY(charts >= 2);
        const QPixmap picture = window->grab();
        QCOMPARE(picture.devicePixelRatio(), factor.toDouble());
        QCOMPARE(picture.size(), window->size() * factor.toDouble());
        QCOMPARE(layoutFaults(window.get()), QStringList());
        keepScreenshot(window.get(), QStringLiteral("window-scale-") + factor);
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        QCOMPARE(layoutFaults(window.get()), QStringList());
        find<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(1);
        QCOMPARE(layoutFaults(window.get()), QStringList());
    }

    // ---- the lists

    // An import or a clear changes who is in the period: the list shows it at
    // once, without touching the period or the report type.
    void usersFollowImportAndClear_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::newRow("web log") << false;
        QTest::newRow("mail log") << true;
    }
    void usersFollowImportAndClear()
    {
        QFETCH(bool, mail);
        const LogKind kind = mail ? LogKind::Mail : LogKind::Web;
        WindowFixture f;
        auto window = f.open();
        chooseLog(window.get(), kind);
        auto* users = find<QListWidget>(window.get(), "CheckUsers");
        QCOMPARE(users->count(), 0);

        importSample(window.get(), f.dialogs, kind);
        const QStringList expected = selectionUsers(window->database(), kind, QDate(2003, 1, 1), QDate::currentDate());
        QVERIFY(expected.size() >= 5);
        QCOMPARE(itemsOf(users), expected);
        QCOMPARE(itemsOf(users, true), expected);

        // The other log's import leaves this list as it is.
        importSample(window.get(), f.dialogs, mail ? LogKind::Web : LogKind::Mail);
        QCOMPARE(itemsOf(users), expected);

        f.dialogs.answers = {true};
        find<QPushButton>(window.get(), mail ? "ClearMail" : "ClearWinroute")->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(itemsOf(users), QStringList());
    }

    // Until the user ticks or unticks a section, every section is ticked and
    // «Сформировать» shows tables; a stored choice, even none, is kept.
    void sectionsOnFirstStart_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QList<int>>("ticked");
        const QByteArray none = "[CheckDetalHTTP]\n0=0\n1=0\n2=0\n3=0\n[CheckDetalMail]\n0=0\n1=0\n2=0\n3=0\n";
        QTest::newRow("web, no settings file") << false << QByteArray() << QList<int>{0, 1, 2, 3};
        QTest::newRow("mail, no settings file") << true << QByteArray() << QList<int>{0, 1, 2, 3};
        QTest::newRow("web, other settings only")
            << false << QByteArray("[setup]\nCheckTipNumber=1\n") << QList<int>{0, 1, 2, 3};
        QTest::newRow("web, none ticked") << false << none << QList<int>{};
        QTest::newRow("mail, none ticked") << true << none << QList<int>{};
        QTest::newRow("mail, two ticked")
            << true << QByteArray("[CheckDetalMail]\n0=0\n1=1\n2=0\n3=1\n") << QList<int>{1, 3};
    }
    void sectionsOnFirstStart()
    {
        QFETCH(bool, mail);
        QFETCH(QByteArray, settings);
        QFETCH(QList<int>, ticked);
        QTemporaryDir dir;
        const QString iniPath = dir.filePath("kerio.ini");
        if (!settings.isEmpty())
            writeFile(dir, "kerio.ini", settings);
        ScriptedDialogs dialogs;
        MainWindow window(iniPath, m_samples.databasePath, &dialogs);
        const LogKind kind = mail ? LogKind::Mail : LogKind::Web;
        chooseLog(&window, kind);
        const QStringList& sections = mail ? texts::kMailSections : texts::kWebSections;
        QStringList expected;
        for (int i : ticked)
            expected << sections[i];
        QCOMPARE(itemsOf(find<QListWidget>(&window, "CheckDetal"), true), expected);

        find<QPushButton>(&window, "CreateResult")->click();
        QCOMPARE(dialogs.errors, QStringList());
        const QString page = window.currentPage();
        // The headings of the tables each section shows.
        const QStringList headings = mail ? QStringList{" Входящая почта:", " Исходящая почта:",
                                                        "Исходящая почта по IP адресам:", "Входящие письма по месяцам:"}
                                          : QStringList{" Входящий web трафик по пользователям:",
                                                        " Входящий web трафик по IP адресам:",
                                                        " Анализ по месяцам за период:", " Лидеры посещаемости:"};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(page.contains(headings[i]) == ticked.contains(i), qPrintable(headings[i]));
        // Showing the marks stores nothing: the file is as it was.
        QCOMPARE(QFile::exists(iniPath) ? readFile(iniPath).contains("CheckDetal") : false,
                 settings.contains("CheckDetal"));
    }

    // ---- the period

    // A period that starts after its end is named with both dates and builds
    // nothing; zarvum-cli says the same.
    void periodStartingAfterItsEnd()
    {
        auto window = openOnSamples();
        m_samples.dialogs.errors.clear();
        find<QDateEdit>(window.get(), "StartDate")->setDate(QDate(2026, 11, 30));
        find<QDateEdit>(window.get(), "EndDate")->setDate(QDate(2026, 10, 1));
        const QString home = window->currentPage();
        find<QPushButton>(window.get(), "CreateResult")->click();
        const QString message = QStringLiteral(
            "Начало периода 30.11.2026 позже его конца 01.10.2026: отчёт не построен. Укажите начало не позже конца.");
        QCOMPARE(m_samples.dialogs.errors, QStringList{message});
        QCOMPARE(window->currentPage(), home);
        QCOMPARE(window->history().count(), 1);
        m_samples.dialogs.errors.clear();

        const ProgramRun cli = runProgram(cliPath(), {"report", "web", "--from", "30.11.2026", "--to", "01.10.2026",
                                                      "--db", m_samples.databasePath, "--ini", m_samples.iniPath});
        QCOMPARE(cli.exitCode, 2);
        QVERIFY2(cli.err.startsWith(QStringLiteral("zarvum-cli: ") + message + QLatin1Char('\n')), qPrintable(cli.err));
        QCOMPARE(cli.out, QString());

        // One day, start and end the same, is a period.
        find<QDateEdit>(window.get(), "StartDate")->setDate(QDate(2026, 10, 1));
        find<QPushButton>(window.get(), "CreateResult")->click();
        QCOMPARE(m_samples.dialogs.errors, QStringList());
        QVERIFY(window->currentPage().contains(QStringLiteral("Отчеты за период с: 01.10.2026 по: 01.10.2026")));

        // A link of that report followed after the dates were turned round
        // builds no empty page either.
        const QList<Link> users = linksWithCode(viewOf(window.get()), QStringLiteral("5"));
        QVERIFY(!users.isEmpty());
        const QString report = window->currentPage();
        find<QDateEdit>(window.get(), "StartDate")->setDate(QDate(2026, 11, 30));
        QVERIFY(clickLink(viewOf(window.get()), makeHref(users.first().code, users.first().value)));
        QCOMPARE(m_samples.dialogs.errors, QStringList{message});
        QCOMPARE(window->currentPage(), report);
        QCOMPARE(window->history().count(), 1);
    }

    // ---- links

    // A link of a page opens the page of its own code, whatever report type
    // is chosen when it is followed.
    void linkOpensThePageOfItsCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("switchType");
        QTest::addColumn<QString>("heading");
        const QList<std::pair<const char*, const char*>> codes = {
            {"1", "Входящая почта на ящик: "},
            {"2", "Исходящая почта из ящика: "},
            {"3", "Исходящая почта с IP адреса: "},
            {"41", "Входящий почтовый трафик по дням:"},
            {"42", "Исходящий почтовый трафик по дням:"},
            {"5", "Посещаемые сайты "},
            {"6", "Анализ сайта "},
            {"7", "Посещаемые сайты "},
            {"8", "Интернет трафик по дням:"},
        };
        for (const auto& [code, heading] : codes) {
            QTest::addRow("%s, same type", code) << code << false << QString::fromUtf8(heading);
            QTest::addRow("%s, other type chosen", code) << code << true << QString::fromUtf8(heading);
        }
    }
    void linkOpensThePageOfItsCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, switchType);
        QFETCH(QString, heading);
        const LogKind kind = QStringList{"1", "2", "3", "41", "42"}.contains(code) ? LogKind::Mail : LogKind::Web;
        auto window = openOnSamples();
        chooseLog(window.get(), kind);
        find<QPushButton>(window.get(), "CreateResult")->click();
        const QList<Link> links = linksWithCode(viewOf(window.get()), code);
        QVERIFY(!links.isEmpty());
        if (switchType)
            chooseLog(window.get(), kind == LogKind::Web ? LogKind::Mail : LogKind::Web);
        QVERIFY(clickLink(viewOf(window.get()), makeHref(links.first().code, links.first().value)));
        QCOMPARE(m_samples.dialogs.errors, QStringList());
        QCOMPARE(window->history().count(), 2);
        const QString page = window->currentPage();
        QVERIFY2(page.contains(heading), qPrintable(page.left(400)));
        ReportRequest request = window->currentRequest();
        request.kind = kind;
        QCOMPARE(page, framePage(buildDetailBody(window->database(), request, links.first())));
        // Not a heading over an empty table: the page has rows.
        QVERIFY(viewOf(window.get())->toPlainText().count(QLatin1Char('\n')) > 3);
    }

    // ---- status line and scroll bar

    // The status line names the link under the pointer and is cleared when
    // another page is shown, by a link, the history buttons or «Главная».
    void statusLineIsClearedWhenThePageChanges()
    {
        auto window = openOnSamples();
        auto* status = find<QLabel>(window.get(), "Label1");
        auto* view = viewOf(window.get());
        find<QPushButton>(window.get(), "CreateResult")->click();
        const auto pointAt = [&](const QString& code) {
            const QList<Link> links = linksWithCode(view, code);
            QVERIFY(!links.isEmpty());
            const std::optional<QPoint> at = anchorPosition(view, makeHref(links.first().code, links.first().value));
            QVERIFY(at);
            QTest::mouseMove(view->viewport(), *at);
            QCOMPARE(status->text(), QStringLiteral("Показать подробные сведения:  ") + links.first().value);
        };
        pointAt(QStringLiteral("5"));
        const QList<Link> users = linksWithCode(view, QStringLiteral("5"));
        QVERIFY(clickLink(view, makeHref(users.first().code, users.first().value)));
        QCOMPARE(window->history().count(), 2);
        QCOMPARE(status->text(), QString());

        for (const char* button : {"BackHist", "GoHist", "BitAbout"}) {
            if (QByteArray(button) == "GoHist")
                pointAt(QStringLiteral("5"));
            else
                pointAt(QStringLiteral("6"));
            QVERIFY(!status->text().isEmpty());
            QTest::mouseClick(find<QPushButton>(window.get(), button), Qt::LeftButton);
            QCOMPARE(status->text(), QString());
        }
    }

    // The reports of the samples fit the view's width at any window width: no
    // horizontal scroll bar (the mail report's tables come out one pixel
    // wider than the view at about every other width). A page that is really
    // wider still gets one.
    void noHorizontalScrollBarForPagesThatFit_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::newRow("web report") << false;
        QTest::newRow("mail report") << true;
    }
    void noHorizontalScrollBarForPagesThatFit()
    {
        QFETCH(bool, mail);
        auto window = openOnSamples();
        auto* view = viewOf(window.get());
        chooseLog(window.get(), mail ? LogKind::Mail : LogKind::Web);
        find<QPushButton>(window.get(), "CreateResult")->click();
        QCOMPARE(m_samples.dialogs.errors, QStringList());
        for (int width = 782; width <= 830; ++width) {
            window->resize(width, 553);
            QCoreApplication::processEvents();
            QVERIFY2(!view->horizontalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("%1 pixels wide: %2 too many")
                                    .arg(width)
                                    .arg(view->horizontalScrollBar()->maximum())));
            QCOMPARE(view->horizontalScrollBar()->value(), 0);
        }
        window->resize(782, 553);
        keepScreenshot(window.get(), mail ? QStringLiteral("window-mail-report") : QStringLiteral("window-web-report"));

        window->showReportPage(QStringLiteral("<pre>") + QString(400, QLatin1Char('W')) + QStringLiteral("</pre>"), 1);
        QCoreApplication::processEvents();
        QVERIFY(view->horizontalScrollBar()->isVisible());
        QVERIFY(view->horizontalScrollBar()->maximum() > 100);
    }

    // ---- printing

    // The print job is named after the page: the printer's queue and the
    // PDF's title show which report it is.
    void printJobCarriesThePageTitle()
    {
        auto window = openOnSamples();
        const QString pdf = m_samples.dir.filePath("report.pdf");
        window->setPrintToPdf(pdf);
        find<QPushButton>(window.get(), "CreateResult")->click();
        m_samples.dialogs.answers = {true};
        find<QPushButton>(window.get(), "ButtonPrint")->click();
        QCOMPARE(m_samples.dialogs.errors, QStringList());
        const std::optional<QString> title = pdfInfo(pdf, QStringLiteral("Title"));
        if (!title)
            QSKIP("pdfinfo is not installed");
        QCOMPARE(*title, QStringLiteral("Отчеты за период с: 01.01.2003 по: %1")
                             .arg(QDate::currentDate().toString("dd.MM.yyyy")));

        const QList<Link> sites = linksWithCode(viewOf(window.get()), QStringLiteral("6"));
        QVERIFY(!sites.isEmpty());
        window->followLink(sites.first());
        m_samples.dialogs.answers = {true};
        find<QPushButton>(window.get(), "ButtonPrint")->click();
        QVERIFY(
            pdfInfo(pdf, QStringLiteral("Title"))
                ->startsWith(QStringLiteral("Анализ сайта ") + sites.first().value + QStringLiteral(" за период: ")));
    }
};

QTEST_MAIN(TstWindowShell)
#include "tst_WindowShell.moc"
