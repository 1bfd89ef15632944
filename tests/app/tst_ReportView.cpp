/*
 * Tests the report window's page history, links, status line and printing. Most tests replace the
 * page builders with lambdas, so each page is a predictable string. The helpers turn the history
 * back into short labels, find a link's position on screen, build a long table page, and run
 * poppler tools on PDF output. The printing tests point the window at a PDF path, answer its
 * yes/no question through the scripted dialogs, and then check the file's text, page count or
 * rendered sheets. Several tests skip when the poppler tool they need cannot be started.
 */
#include "support/ScriptedDialogs.h"
#include "app/WindowTexts.h"

#include "app/PagedBrowser.h"
#include "app/PriceEdit.h"
#include "app/ReportView.h"
#include "common/Error.h"
#include "support/TestSupport.h"
#include "reports/Link.h"
#include "viewer/PageFrame.h"
#include "viewer/ViewMarkup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <memory>
#include <optional>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// Detail pages named after their link, so the history can be read back.
QString pageFor(const Link& link)
{
    // Code and value are joined with no separator, so Link{"5","b"} gives "5b", the label that the
    // history scripts below expect.
    return link.code + link.value;
}

QString framedBodies(const PageHistory& history)
{
    QStringList bodies;
    // History entries are numbered from 1 to count(), not from 0.
    for (int i = 1; i <= history.count(); ++i) {
        QString page = history.page(i);
        // The framed home page reads as "H". Any other page has the empty frame's text, without
        // its last 14 characters, removed, and then its own last 14 characters cut off. The labels
        // are joined by blanks, for example "5report 5d 5c".
        if (page == framePage(homePageBody()))
            bodies << "H";
        else
            bodies << page.remove(framePage(QString()).chopped(14)).chopped(14);
    }
    return bodies.join(' ');
}

// The view position of the first link of the shown page.
QPoint firstLinkPosition(QTextBrowser* view)
{
    QTextDocument* document = view->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor()) {
                QTextCursor cursor(document);
                // One character past the fragment's start puts the cursor inside the anchor, so
                // the centre of its rectangle lies on the link text.
                cursor.setPosition(fragment.position() + 1);
                return view->cursorRect(cursor).center();
            }
        }
    }
    // (-1,-1) means that no anchor was found; the caller checks that x is at least 0.
    return {-1, -1};
}

// A page of one long table, each row naming its site: site0.example ...
QString longTableBody(int rows)
{
    // A header row comes first, then one row per index, naming site<i>.example with size i*7; row
    // 3, for example, is site3.example and 21. Each name differs, so a test can look for every row
    // in the output.
    QString body = QStringLiteral("<Table width=100% border=1  cellpadding=0 cellspacing=0><tr align=center "
                                  "bgcolor=\"#ffffcc\"><td>сайт</td><td>размер</td></tr>");
    for (int i = 0; i < rows; ++i)
        body += QStringLiteral("<tr align=center><td>site%1.example</td><td>%2</td></tr>").arg(i).arg(i * 7);
    body += QStringLiteral("</Table>");
    return body;
}

// What a poppler tool prints for a PDF; nothing when the tool is missing.
std::optional<QString> pdfTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that cannot be started gives nullopt, which callers use to skip. Once the tool has
    // started, whatever it wrote to standard output is returned, after waiting up to 120000 ms for
    // it to finish.
    if (!process.waitForStarted())
        return std::nullopt;
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number of pages pdfinfo reads from the file; -1 when it reads none.
int pdfPages(const QString& pdf)
{
    const QString info = pdfTool("pdfinfo", {pdf}).value_or(QString());
    // MultilineOption lets ^ match at the start of each line of pdfinfo's output. A tool that is
    // missing gives an empty string and so returns -1.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The window's print dialog, while it exists.
QProgressDialog* printDialog(QWidget* window)
{
    // The dialog is found by object name among the window's children; the result is null when no
    // child of that name and type exists.
    return window->findChild<QProgressDialog*>("PrintProgress");
}

} // namespace

// Each test builds its own WindowFixture and window, and so its own folder and dialogs.
class TstReportView : public QObject {
    Q_OBJECT
private slots:
    // Set once before any test opens a window, so every test runs with the Russian locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Moves through the window's own buttons and links: "+X" follows a link
    // to page X, "<" "назад", ">" "вперед", "H" "Главная", "R" a new report.
    void historyThroughTheWindow_data()
    {
        // script lists the moves, separated by blanks. entries gives the history labels as
        // framedBodies writes them, and shown gives the label of the current page. The two
        // booleans are the expected enabled states of the back and forward buttons.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("backEnabled");
        QTest::addColumn<bool>("forwardEnabled");
        QTest::newRow("after start-up") << ""
                                        << "H"
                                        << "H" << false << false;
        QTest::newRow("report replaces the home page") << "R"
                                                       << "5report"
                                                       << "5report" << false << false;
        // R leaves [5report]. +5b and +5c make [5report 5b 5c], at entry 3. Two backs reach entry
        // 1. +5d then overwrites entry 2 in place and keeps 5c after it, so both buttons end up
        // enabled.
        QTest::newRow("worked example") << "R +5b +5c < < +5d"
                                        << "5report 5d 5c"
                                        << "5d" << true << true;
        QTest::newRow("worked example, back") << "R +5b +5c < < +5d <"
                                              << "5report 5d 5c"
                                              << "5report" << false << true;
        QTest::newRow("worked example, forward") << "R +5b +5c < < +5d >"
                                                 << "5report 5d 5c"
                                                 << "5c" << true << false;
        // Home acts like a link: from entry 2 it overwrites entry 3, 5c, with the home page.
        QTest::newRow("home at entry 2 of 3") << "R +5b +5c < H"
                                              << "5report 5b H"
                                              << "H" << true << false;
        // From the last entry, home is appended as a third entry.
        QTest::newRow("home appended at the end") << "R +5b H"
                                                  << "5report 5b H"
                                                  << "H" << true << false;
        // Without R, the home page stays entry 1 and the links follow it.
        QTest::newRow("back to the first entry") << "+5a +5b < <"
                                                 << "H 5a 5b"
                                                 << "H" << false << true;
        // R drops every entry, including those after the current one, and leaves only the new
        // report.
        QTest::newRow("a new report empties the history") << "+5a +5b < R"
                                                          << "5report"
                                                          << "5report" << false << false;
    }
    void historyThroughTheWindow()
    {
        QFETCH(QString, script);
        QFETCH(QString, entries);
        QFETCH(QString, shown);
        QFETCH(bool, backEnabled);
        QFETCH(bool, forwardEnabled);

        WindowFixture f;
        auto window = f.open();
        // Fixed builders make every page its own label: a detail page gives its link's code and
        // value, and a report is always 5report.
        window->setDetailBuilder([](Database&, const ReportRequest&, const Link& link) { return pageFor(link); });
        window->setSummaryBuilder([](Database&, const ReportRequest&) { return QStringLiteral("5report"); });
        auto* pages = control<QTabWidget>(window.get(), "PageControl1");
        for (const QString& move : script.split(' ', Qt::SkipEmptyParts)) {
            pages->setCurrentIndex(1); // every page move shows the results page
            if (move.startsWith('+'))
                window->followLink(*parseHref(move.mid(1)));
            else if (move == "<")
                control<QPushButton>(window.get(), "BackHist")->click();
            else if (move == ">")
                control<QPushButton>(window.get(), "GoHist")->click();
            else if (move == "H")
                control<QPushButton>(window.get(), "BitAbout")->click();
            else if (move == "R")
                control<QPushButton>(window.get(), "CreateResult")->click();
            // Only the five known moves check the tab; any other word in a script goes unchecked.
            if (move == "<" || move == ">" || move.startsWith('+') || move == "H" || move == "R")
                QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
        }
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(framedBodies(window->history()), entries);
        QCOMPARE(window->currentPage(), window->history().current());
        const QString current = window->currentPage();
        // "H" is compared with the framed home body; any other label is compared with the framed
        // builder text.
        QCOMPARE(current, shown == "H" ? framePage(homePageBody()) : framePage(shown));
        QCOMPARE(control<QPushButton>(window.get(), "BackHist")->isEnabled(), backEnabled);
        QCOMPARE(control<QPushButton>(window.get(), "GoHist")->isEnabled(), forwardEnabled);
    }

    void failedPagesLeaveViewAndHistoryAlone_data()
    {
        QTest::addColumn<bool>("report");
        QTest::newRow("detail page") << false;
        QTest::newRow("summary report") << true;
    }
    void failedPagesLeaveViewAndHistoryAlone()
    {
        // The summary builder always throws, and the detail builder throws only for the value
        // "bad". The Error's message must reach the error dialog unchanged, while the page shown,
        // the entries and the position stay as they were.
        QFETCH(bool, report);
        WindowFixture f;
        auto window = f.open();
        window->setDetailBuilder([](Database&, const ReportRequest&, const Link& link) -> QString {
            if (link.value == "bad")
                throw Error("'x' is not a valid integer value");
            return pageFor(link);
        });
        window->setSummaryBuilder([](Database&, const ReportRequest&) -> QString {
            throw Error("'1 ,5 ' is not a valid floating point value");
        });
        // A page that builds comes first, which leaves the history at H 5good, entry 2.
        window->followLink({"5", "good"});
        const QString before = window->currentPage();
        if (report)
            control<QPushButton>(window.get(), "CreateResult")->click();
        else
            window->followLink({"5", "bad"});
        QCOMPARE(f.dialogs.errors, QStringList{report ? "'1 ,5 ' is not a valid floating point value"
                                                      : "'x' is not a valid integer value"});
        QCOMPARE(window->currentPage(), before);
        QCOMPARE(framedBodies(window->history()), QStringLiteral("H 5good"));
        QCOMPARE(window->history().position(), 2);
    }

    void emptyDetailPageIsStillAPage()
    {
        WindowFixture f;
        auto window = f.open();
        // A builder that returns an empty string still adds a history entry, and the view shows an
        // empty frame.
        window->setDetailBuilder([](Database&, const ReportRequest&, const Link&) { return QString(); });
        window->followLink({"1", "someone@example.com"});
        QCOMPARE(window->history().count(), 2);
        QCOMPARE(window->currentPage(), framePage(QString()));
    }

    void reportRequestIsReadFromTheControls()
    {
        WindowFixture f;
        auto window = f.open();
        ReportRequest seen;
        Link followed;
        // The lambda copies the request and link it receives, so the checks below see what the
        // controls held when the link was followed.
        window->setDetailBuilder([&](Database&, const ReportRequest& request, const Link& link) {
            seen = request;
            followed = link;
            return QString();
        });
        control<QRadioButton>(window.get(), "RadioMail")->click();
        setPeriod(window.get(), QDate(2007, 1, 1), QDate(2007, 1, 31));
        auto* users = control<QListWidget>(window.get(), "CheckUsers");
        for (const char* name : {"a@x.ru", "b@x.ru", "c@x.ru"}) {
            auto* item = new QListWidgetItem(name, users);
            item->setCheckState(QByteArray(name) == "b@x.ru" ? Qt::Unchecked : Qt::Checked);
        }
        auto* sections = control<QListWidget>(window.get(), "CheckDetal");
        // Unticking items 0 and 2 gives {false,true,false,true}; items 1 and 3 keep the state the
        // window gave them, which must be ticked.
        sections->item(0)->setCheckState(Qt::Unchecked);
        sections->item(2)->setCheckState(Qt::Unchecked);
        // The price text is passed on as typed, including the leading blank and the comma. The
        // outgoing price, which this test never sets, must read "  ,  ".
        control<PriceEdit>(window.get(), "CenaInMb")->setPriceText(" 1,50");
        control<QCheckBox>(window.get(), "CheckWereNo")->setChecked(true);
        // The site list is passed on as typed, with its semicolons and newline.
        control<QPlainTextEdit>(window.get(), "BlockSyte")->setPlainText("a.ru;\nb.ru;");

        window->followLink({"41", "Jan/2007"});
        QCOMPARE(followed, (Link{"41", "Jan/2007"}));
        QCOMPARE(seen.kind, LogKind::Mail);
        QCOMPARE(seen.start, QDate(2007, 1, 1));
        QCOMPARE(seen.end, QDate(2007, 1, 31));
        QCOMPARE(seen.users, (QStringList{"a@x.ru", "c@x.ru"}));
        QCOMPARE(seen.sections, (std::array<bool, 4>{false, true, false, true}));
        QCOMPARE(seen.priceIn, QStringLiteral(" 1,50"));
        QCOMPARE(seen.priceOut, QStringLiteral("  ,  "));
        QVERIFY(seen.siteListActive);
        QCOMPARE(seen.siteList, QStringLiteral("a.ru;\nb.ru;"));
    }

    void clickedLinkReachesTheHandlerExactly_data()
    {
        // Each value, with blanks, Cyrillic, quotes, percent signs, markup, URL characters,
        // backslashes or tabs, must survive makeHref, the HTML view and a real click without any
        // change.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        QTest::newRow("user") << "5"
                              << "petrov";
        QTest::newRow("blank and cyrillic") << "5"
                                            << "Иван Петров";
        QTest::newRow("quotes") << "5"
                                << "o'neil \"x\"";
        QTest::newRow("percent and plus") << "1"
                                          << "100%+50%25@x.ru";
        QTest::newRow("markup characters") << "2"
                                           << "a&b<c>@x.ru";
        QTest::newRow("query and fragment characters") << "3"
                                                       << "10.0.0.1?a=b#c";
        QTest::newRow("site with scheme") << "6"
                                          << "http://www.example.com";
        QTest::newRow("site with port") << "6"
                                        << "https://intranet:8443";
        QTest::newRow("incoming month") << "41"
                                        << "Jan/2007";
        QTest::newRow("outgoing month") << "42"
                                        << "Dec/2006";
        QTest::newRow("web month") << "8"
                                   << "Sep/2005";
        QTest::newRow("backslash and tab") << "5"
                                           << "DOMAIN\\user\tx";
    }
    void clickedLinkReachesTheHandlerExactly()
    {
        QFETCH(QString, code);
        QFETCH(QString, value);
        WindowFixture f;
        auto window = f.open();
        QList<Link> followed;
        window->setDetailBuilder([&](Database&, const ReportRequest&, const Link& link) {
            followed << link;
            return QStringLiteral("detail");
        });
        window->showReportPage(QStringLiteral("<a href=\"%1\">ссылка</a>").arg(makeHref(code, value)), 1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* view = control<QTextBrowser>(window.get(), "WebBrowser");
        // The anchor's position comes from the document layout, so the click goes through the
        // viewport just as a mouse click would.
        const QPoint at = firstLinkPosition(view);
        QVERIFY(at.x() >= 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // Exactly one call is expected, with the same code and value.
        QCOMPARE(followed, (QList<Link>{{code, value}}));
        QCOMPARE(window->currentPage(), framePage("detail"));
        // The view itself went nowhere: no source was loaded.
        QVERIFY(view->source().isEmpty());
    }

    void statusLineShowsTheLinkUnderThePointer_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("status");
        // The status line shows this fixed prefix before the link's value. An empty href, when the
        // pointer leaves the link, and an href of the code 7 alone both clear the line.
        const QString prefix = QStringLiteral("Показать подробные сведения:  ");
        QTest::newRow("user") << makeHref("5", "Иван Петров") << prefix + "Иван Петров";
        QTest::newRow("site") << makeHref("6", "http://www.example.com") << prefix + "http://www.example.com";
        QTest::newRow("percent") << makeHref("1", "100%@x.ru") << prefix + "100%@x.ru";
        QTest::newRow("pointer leaves the link") << QString() << QString();
        QTest::newRow("link without value") << QStringLiteral("7") << QString();
    }
    void statusLineShowsTheLinkUnderThePointer()
    {
        QFETCH(QString, href);
        QFETCH(QString, status);
        WindowFixture f;
        auto window = f.open();
        auto* view = control<QTextBrowser>(window.get(), "WebBrowser");
        auto* line = control<QLabel>(window.get(), "Label1");
        // Set in advance, so an empty expected status shows that the line was cleared, not left as
        // it was.
        line->setText("before");
        // The view reports the link under the pointer by this signal.
        emit view->highlighted(href.isEmpty() ? QUrl() : QUrl(href));
        QCOMPARE(line->text(), status);
    }

    void viewCentresCellsButHistoryKeepsTheText()
    {
        WindowFixture f;
        auto window = f.open();
        const QString body = QStringLiteral("<Table border=1><tr align=center><td>petrov</td></tr></Table>");
        window->showReportPage(body, 1);
        // The history keeps the framed body as it was given, even though the view aligns the cell.
        QCOMPARE(window->history().current(), framePage(body));
        auto* view = control<QTextBrowser>(window.get(), "WebBrowser");
        bool found = false;
        // Every block reading petrov must be centred; found makes sure that at least one such
        // block was checked.
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
            if (b.text() == "petrov") {
                found = true;
                QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            }
        }
        QVERIFY(found);
    }

    void printAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("pdfName");
        QTest::addColumn<bool>("written");
        QTest::newRow("No prints nothing") << false << "page.pdf" << false;
        QTest::newRow("Yes prints the page") << true << "page.pdf" << true;
        // A PDF that cannot be written is reported, not passed over in silence.
        QTest::newRow("Yes, to a folder that is not there") << true << "no such folder/page.pdf" << false;
    }
    void printAsksFirst()
    {
        QFETCH(bool, answer);
        QFETCH(QString, pdfName);
        QFETCH(bool, written);
        WindowFixture f;
        auto window = f.open();
        const QString pdf = f.dir.filePath(pdfName);
        // Printing writes this PDF path, so the tests can look at the file.
        window->setPrintToPdf(pdf);
        window->showReportPage(QStringLiteral("<B style=\"color:red;font-size:18px;\">Отчет</B>"), 1);
        // The scripted dialogs answer the print question with this value.
        f.dialogs.answers = {answer};
        control<QPushButton>(window.get(), "ButtonPrint")->click();
        // The question is asked exactly once, whatever the answer.
        QCOMPARE(f.dialogs.questions, QStringList{texts::kPrintQuestion});
        QCOMPARE(QFile::exists(pdf), written);
        // Only a yes that wrote no file must give one error, and that error must name the path.
        if (answer && !written) {
            QCOMPARE(f.dialogs.errors.size(), 1);
            QVERIFY2(f.dialogs.errors.first().contains(pdf), qPrintable(f.dialogs.errors.first()));
        } else {
            QCOMPARE(f.dialogs.errors, QStringList());
        }
        if (written) {
            const QByteArray bytes = test::readFile(pdf);
            // A written file must start as a PDF and hold at least one page object.
            QVERIFY(bytes.startsWith("%PDF"));
            QVERIFY(bytes.contains("/Type /Page"));
        }
    }

    // A long page is shown in parts and printed whole: every row reaches the
    // printed file while the view holds only the first part, and the view
    // holds every row once the reader has scrolled to the end.
    void longPagePrintsEveryRow()
    {
        WindowFixture f;
        auto window = f.open();
        const QString pdf = f.dir.filePath("long.pdf");
        window->setPrintToPdf(pdf);
        // 2500 rows are more than the view holds at first, so the last row is missing until the
        // view is scrolled to the end.
        const int rows = 2500;
        const QString body = longTableBody(rows);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->showReportPage(body, 1);
        QCOMPARE(window->history().current(), framePage(body));
        auto* view = control<PagedBrowser>(window.get(), "WebBrowser");
        QVERIFY(view->toPlainText().contains("site0.example"));
        QVERIFY(!view->toPlainText().contains(QStringLiteral("site%1.example").arg(rows - 1)));
        // Each move scrolls to the bottom and lets events load the next part; the cap of 100 keeps
        // the loop finite if parts never run out.
        for (int moves = 0; moves < 100 && view->hasMoreParts(); ++moves) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QVERIFY(view->toPlainText().contains(QStringLiteral("site%1.example").arg(rows - 1)));
        // Once shown again, the view has parts left to load, so the print below starts from a view
        // that does not hold every row.
        window->showReportPage(body, 0);
        QVERIFY(view->hasMoreParts());

        // The page is laid out and printed away from the window's thread:
        // the window's own timers go on firing meanwhile, and the progress
        // dialog counts the sheets up to all the file gets.
        int ticks = 0;
        bool dialogSeen = false;
        int sheets = 0;
        QTimer ticker;
        // This runs only if events are handled while the click is printing. It records that, and
        // it takes the dialog's maximum as the sheet count.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            if (QProgressDialog* progress = printDialog(window.get())) {
                dialogSeen = dialogSeen || progress->isVisible();
                sheets = progress->maximum();
            }
        });
        ticker.start(20);
        QElapsedTimer printing;
        printing.start();
        f.dialogs.answers = {true};
        control<QPushButton>(window.get(), "ButtonPrint")->click();
        const qint64 printedMs = printing.elapsed();
        ticker.stop();
        QCOMPARE(f.dialogs.errors, QStringList());
        QVERIFY(QFile::exists(pdf));
        QVERIFY2(ticks > 0, qPrintable(QStringLiteral("no timer ran in %1 ms of printing").arg(printedMs)));
        if (printedMs > 1000)
            QVERIFY2(dialogSeen, "no progress dialog in more than a second of printing");
        // The dialog must be gone once the print button's click returns.
        QVERIFY(!printDialog(window.get()));
        const std::optional<QString> printed = pdfTool("pdftotext", {pdf, "-"});
        if (!printed)
            QSKIP("pdftotext is not installed");
        // Every row name must appear in the text that pdftotext takes from the file.
        for (int i = 0; i < rows; ++i)
            QVERIFY2(printed->contains(QStringLiteral("site%1.example").arg(i)),
                     qPrintable(QStringLiteral("row %1 not printed").arg(i)));
        // There must be more than one sheet, and the dialog's last maximum must equal pdfinfo's
        // page count.
        QVERIFY(sheets > 1);
        QCOMPARE(sheets, pdfPages(pdf));
    }

    // Printing stops at «Остановить», Esc or the dialog's close button: the
    // file it began is removed (one it had not begun yet stays as it was),
    // nothing is said but the status line, and the next print writes the
    // whole page.
    void printingStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("whileLayingOut");
        // A non-empty value is written to the PDF path before printing, as an old file.
        QTest::addColumn<QByteArray>("oldFile");
        QTest::newRow("Остановить, between sheets") << "button" << false << QByteArray();
        QTest::newRow("Esc, between sheets") << "Esc" << false << QByteArray();
        QTest::newRow("close button, between sheets, over an old file") << "close" << false << QByteArray("old");
        QTest::newRow("Остановить, while laying out") << "button" << true << QByteArray();
        QTest::newRow("Esc, while laying out, over an old file") << "Esc" << true << QByteArray("old");
    }
    void printingStops()
    {
        QFETCH(QString, how);
        QFETCH(bool, whileLayingOut);
        QFETCH(QByteArray, oldFile);
        // pdfinfo -v is run only to see whether the poppler tools can be started.
        if (!pdfTool("pdfinfo", {"-v"}))
            QSKIP("pdfinfo is not installed");
        WindowFixture f;
        auto window = f.open();
        const QString pdf = f.dir.filePath("long.pdf");
        window->setPrintToPdf(pdf);
        if (!oldFile.isEmpty())
            writeFile(f.dir, "long.pdf", oldFile);
        // 6000 rows make printing last long enough for the 5 ms timer to catch it.
        const int rows = 6000;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->showReportPage(longTableBody(rows), 1);

        int stoppedAt = -1;
        int sheets = 0;
        QString label;
        QString stoppingLabel;
        bool keptOpen = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            QProgressDialog* progress = printDialog(window.get());
            // The stop is made once, as soon as the dialog exists; between sheets it waits until
            // at least one sheet is done.
            if (!progress || stoppedAt >= 0 || (!whileLayingOut && progress->value() < 1))
                return;
            // stoppedAt is the progress value at the stop; while the maximum is not yet above 0,
            // it counts as 0.
            stoppedAt = progress->maximum() > 0 ? progress->value() : 0;
            const bool shown = progress->isVisible();
            sheets = progress->maximum();
            label = progress->labelText();
            if (how == "button") {
                // The dialog must have exactly one push button, labelled Остановить.
                const QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
                QCOMPARE(buttons.size(), 1);
                QCOMPARE(buttons.first()->text(), QStringLiteral("Остановить"));
                buttons.first()->click();
            } else if (how == "Esc") {
                QTest::keyClick(progress, Qt::Key_Escape);
            } else {
                progress->close();
            }
            // Asked to stop, the dialog stays until printing has stopped.
            stoppingLabel = progress->labelText();
            // keptOpen holds if the dialog was already hidden before the stop, or if it is still
            // visible right after the stop was asked for.
            keptOpen = !shown || progress->isVisible();
        });
        ticker.start(5);
        f.dialogs.answers = {true};
        control<QPushButton>(window.get(), "ButtonPrint")->click();
        ticker.stop();
        QVERIFY2(stoppedAt >= 0, "printing ended before it could be stopped");
        QVERIFY(keptOpen);
        QCOMPARE(stoppingLabel, QStringLiteral("Печать останавливается…"));
        // While laying out, the label names the page title. Between sheets it must end in ": лист
        // N из <sheets>", and the stop must come before the last sheet.
        if (whileLayingOut) {
            QCOMPARE(label, QStringLiteral("Печать страницы «%1»…").arg(window->findChild<ReportView*>()->pageTitle()));
        } else {
            QVERIFY2(stoppedAt < sheets,
                     qPrintable(QStringLiteral("stopped at sheet %1 of %2").arg(stoppedAt).arg(sheets)));
            QVERIFY2(label.contains(QRegularExpression(QStringLiteral(": лист \\d+ из %1$").arg(sheets))),
                     qPrintable(label));
        }
        QVERIFY(!printDialog(window.get()));
        // A stop while laying out leaves an old file untouched; any other stop must leave no file
        // at the path, old or new.
        if (whileLayingOut && !oldFile.isEmpty())
            QCOMPARE(readFile(pdf), oldFile);
        else
            QVERIFY2(!QFile::exists(pdf), "a stopped print left its file");
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(f.dialogs.infos, QStringList());
        QCOMPARE(control<QLabel>(window.get(), "Label1")->text(),
                 QStringLiteral("Печать остановлена: файл «long.pdf» не записан."));

        // A second print after the stop must clear the status line and write every row.
        f.dialogs.answers = {true};
        control<QPushButton>(window.get(), "ButtonPrint")->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(control<QLabel>(window.get(), "Label1")->text(), QString());
        const QString printed = pdfTool("pdftotext", {pdf, "-"}).value_or(QString());
        for (int i = 0; i < rows; ++i)
            QVERIFY2(printed.contains(QStringLiteral("site%1.example").arg(i)),
                     qPrintable(QStringLiteral("row %1 not printed").arg(i)));
    }

    // The sheets are those QTextDocument::print makes of the page: as many,
    // and each the same picture (text, table lines, the chart, the margins
    // and the sheet's number at its foot).
    void sheetsAreThoseOfQtsOwnPrinting()
    {
        if (!pdfTool("pdftoppm", {"-v"}))
            QSKIP("pdftoppm is not installed");
        QTemporaryDir dir;
        // A 420x180 chart is drawn in memory, with two bars and a caption, and passed to the view
        // as the resource chart.png.
        QImage chart(420, 180, QImage::Format_ARGB32);
        chart.fill(Qt::white);
        {
            QPainter painter(&chart);
            painter.fillRect(30, 40, 50, 130, QColor(0x33, 0x66, 0xcc));
            painter.fillRect(100, 90, 50, 80, QColor(0xcc, 0x33, 0x33));
            painter.drawText(200, 100, QStringLiteral("Трафик по дням"));
        }
        const QString body = QStringLiteral("<B style=\"color:red;font-size:18px;\">Анализ сайта</B><br>"
                                            "<img src=\"chart.png\" width=420 height=180><br>") +
                             longTableBody(150);
        PagedBrowser view;
        view.document()->setDefaultStyleSheet(QStringLiteral("a { color: blue; text-decoration: none; }"));
        // showPage takes the framed markup together with the images it refers to by name.
        view.showPage(framePage(body), {{QStringLiteral("chart.png"), chart}});
        // printable() gives the page, font and style sheet that both prints below work from.
        const PagedBrowser::Printable page = view.printable();

        const auto pdfPrinter = [&dir](const QString& name) {
            auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(dir.filePath(name));
            return printer;
        };
        // The reference is QTextDocument::print of the same markup, font, style sheet and image,
        // on a printer made the same way, at screen resolution.
        const auto reference = pdfPrinter("qt.pdf");
        QTextDocument document;
        document.setDefaultFont(page.font);
        document.setDefaultStyleSheet(page.styleSheet);
        document.addResource(QTextDocument::ImageResource, QUrl("chart.png"), chart);
        document.setHtml(markupForView(page.page));
        document.print(reference.get());
        auto ours = pdfPrinter("ours.pdf");
        QCOMPARE(PagedBrowser::print(page, ours.get()), PagedBrowser::Printed::Whole);
        // Destroying the printer finishes our PDF before pdfinfo reads it.
        ours.reset();

        const int sheets = pdfPages(dir.filePath("qt.pdf"));
        // At least three sheets are needed, so that page breaks inside the table are compared too.
        QVERIFY2(sheets >= 3, qPrintable(QString::number(sheets)));
        QCOMPARE(pdfPages(dir.filePath("ours.pdf")), sheets);
        for (const QString name : {"qt", "ours"})
            pdfTool("pdftoppm", {"-r", "60", "-png", dir.filePath(name + ".pdf"), dir.filePath(name)});
        const QStringList qtSheets = QDir(dir.path()).entryList({"qt-*.png"}, QDir::Files, QDir::Name);
        const QStringList ourSheets = QDir(dir.path()).entryList({"ours-*.png"}, QDir::Files, QDir::Name);
        QCOMPARE(qtSheets.size(), sheets);
        QCOMPARE(ourSheets.size(), sheets);
        for (int i = 0; i < sheets; ++i) {
            const QImage expected(dir.filePath(qtSheets[i]));
            QVERIFY(!expected.isNull());
            // Each of our sheets must equal Qt's sheet pixel for pixel.
            QVERIFY2(QImage(dir.filePath(ourSheets[i])) == expected, qPrintable(QStringLiteral("sheet %1").arg(i + 1)));
        }
    }

    void printWithoutPrinterSaysSo()
    {
        // The test runs only where there is no default printer; with no PDF path set, printing
        // must give one error that mentions Принтер.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        WindowFixture f;
        auto window = f.open();
        f.dialogs.answers = {true};
        control<QPushButton>(window.get(), "ButtonPrint")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(f.dialogs.errors.first().contains(QStringLiteral("Принтер")));
    }
};

QTEST_MAIN(TstReportView)
#include "tst_ReportView.moc"
