// A published report as a reader sees it: a real headless Chromium opens the
// exported pages from file:// and the tests follow every link.

#include "export/ReportExport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "reports/Link.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace zarvum;

namespace {

using test::cliPath;

// Returns the first browser found on PATH under any of three names; if none is found it returns an
// empty path and the test skips.
QString chromiumPath()
{
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// A slash followed by 300 x characters, giving a 301-character path.
const QString kLongPath = QStringLiteral("/") + QString(300, QLatin1Char('x'));

// Users with Cyrillic (UTF-8 and Windows-1251), quotes, dots and slashes
// where the log allows them; a site reached by "..", a 300-character address.
QByteArray httpLog()
{
    QByteArray log;
    // Appends one access-log line with a CRLF ending: the day varies, while the month, time,
    // method and status 200 stay fixed.
    const auto line = [&](const QByteArray& ip, const QByteArray& user, const QByteArray& day, const QByteArray& url,
                          int size) {
        log += ip + " - " + user + " [" + day + "/Mar/2007:10:00:00 +0300] \"GET " + url + " HTTP/1.1\" 200 " +
               QByteArray::number(size) + " 0\r\n";
    };
    line("10.0.0.1", "ivanov", "01", "http://a.com/index.html", 1048576);
    // A Cyrillic user name in UTF-8 and a host written in Cyrillic letters.
    line("10.0.0.1", QString::fromUtf8("Иванов").toUtf8(), "02", QByteArray("http://Пример.рф/"), 524288);
    line("10.0.0.2", "\xcf\xe5\xf2\xf0\xee\xe2", "02", "http://a.com/../../etc/passwd", 2048); // Петров in Windows-1251
    // A user name with a single and a double quote, visiting the long path.
    line("10.0.0.2", "o'hara\"x", "03", "http://b.com" + kLongPath.toLatin1(), 300000);
    // A user named ".." on a non-default port.
    line("10.0.0.3", "..", "03", "http://c.com:8080/a", 4096);
    line("10.0.0.3", "ivanov", "04", "http://b.com/q?a=1&b=2", 700000);
    return log;
}

QByteArray mailLog()
{
    // Four mail lines over four days, two SMTP and two POP3, including the Windows-1251 address,
    // an apostrophe, and a ".." in a local part.
    return "[01/Mar/2007 08:06:54] SMTP: from: <ivanov@firm.ru>, to: <contact0@mail7.su>, size: 568585, client-host: "
           "10.0.0.1\n"
           "[02/Mar/2007 08:58:00] POP3: from: <contact79@travel9.info>, to: <ivanov@firm.ru>, size: 11563, "
           "client-host: mail.firm.ru\n"
           "[03/Mar/2007 09:33:06] POP3: from: <o'hara@x.ru>, to: <\xcf\xe5\xf2\xf0\xee\xe2@firm.ru>, size: 797, "
           "client-host: mail.firm.ru\n"
           "[04/Mar/2007 10:00:00] SMTP: from: <\xcf\xe5\xf2\xf0\xee\xe2@firm.ru>, to: <a/../b@y.ru>, size: 2097152, "
           "client-host: 10.0.0.2\n";
}

using Run = test::ProgramRun;

Run run(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    // Inherits the test's environment, passes an empty working directory and uses a 120-second
    // default timeout.
    return test::runProgram(program, args, QString(), QProcessEnvironment::systemEnvironment(), timeoutMs);
}

// The document as Chromium parsed it (charset applied, markup repaired).
QString dumpDom(const QString& chromium, const QString& file, const QString& profile)
{
    // Runs headless with a profile inside the test directory and with file access allowed; on
    // failure it returns an empty string, so the caller's check fails with the file name.
    const Run r = run(chromium,
                      {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--user-data-dir=" + profile,
                       "--allow-file-access-from-files", "--dump-dom", QUrl::fromLocalFile(file).toString()});
    return r.exitCode == 0 ? r.out : QString();
}

QStringList hrefsOf(const QString& dom)
{
    // Matches only anchors whose first attribute is a double-quoted href.
    static const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\""));
    QStringList out;
    // Keeps hrefs in page order, so the exported and window lists can be paired by index.
    for (const QRegularExpressionMatch& m : anchor.globalMatch(dom))
        out << m.captured(1);
    return out;
}

// The text a reader sees: the body without markup, entities read.
QString visibleText(const QString& dom)
{
    // Starts at the body tag so that the head's title and meta tags are not counted.
    QString body = dom.mid(dom.indexOf(QLatin1String("<body")));
    // Style blocks go first, matched lazily so each one ends at its own closing tag; otherwise CSS
    // text would count as visible.
    body.remove(
        QRegularExpression(QStringLiteral("<style.*</style>"), QRegularExpression::DotMatchesEverythingOption |
                                                                   QRegularExpression::InvertedGreedinessOption));
    body.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // Only these four entities are decoded, with &amp; last, so "&amp;lt;" becomes "&lt;" and not
    // "<".
    body.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
    body.replace(QLatin1String("&nbsp;"), QLatin1String(" ")).replace(QLatin1String("&amp;"), QLatin1String("&"));
    return body;
}

} // namespace

class TstExportInBrowser : public QObject {
    Q_OBJECT
private slots:
    void everyLinkOpensTheSamePage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("importKind");
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QString>("expectedText");
        // Each kind has its log and a Cyrillic text that must appear somewhere in the exported
        // pages.
        QTest::newRow("web") << "web"
                             << "http" << httpLog() << QStringLiteral("Петров");
        QTest::newRow("mail") << "mail"
                              << "mail" << mailLog() << QStringLiteral("Петров@firm.ru");
    }
    void everyLinkOpensTheSamePage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, importKind);
        QFETCH(QByteArray, log);
        QFETCH(QString, expectedText);
        const QString chromium = chromiumPath();
        if (chromium.isEmpty())
            QSKIP("headless Chromium is missing: scripts/setup.sh installs the Debian package chromium");

        QTemporaryDir dir;
        const QString logPath = test::writeFile(dir, "in.log", log);
        // The database and settings file in the temporary directory are appended to every CLI
        // call.
        const QStringList common = {"--db", dir.filePath("zedezi.mdb"), "--ini", dir.filePath("kerio.ini")};
        // Charts on for web, off for mail: both kinds of summary page.
        const QStringList period = {"--from",
                                    "01.03.2007",
                                    "--to",
                                    "31.03.2007",
                                    "--sections",
                                    "0,1,2,3",
                                    kind == "web" ? "--charts" : "--no-charts"};
        Run r = run(cliPath(), QStringList{"import", importKind, logPath, "--no-resume"} + common);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString folder = dir.filePath("published");
        // Exports the whole page set into published; stdout must start with the written-page
        // count.
        r = run(cliPath(), QStringList{"export", kind, "--out", folder} + period + common);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("Записано страниц: ")), qPrintable(r.out));
        // The summary written by report is the reference page for index.html.
        r = run(cliPath(), QStringList{"report", kind, "--out", dir.filePath("cli.html")} + period + common);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        // Breadth first over pairs: the exported file and the href the
        // window follows for it.
        QList<QPair<QString, QString>> queue{{QStringLiteral("index.html"), QString()}};
        // seen holds every file name already queued, so a page linked from several pages is
        // visited only once.
        QSet<QString> seen{QStringLiteral("index.html")};
        QString allText;
        int compared = 0;
        int images = 0;
        const QString profile = dir.filePath("profile");
        while (!queue.isEmpty()) {
            // The first pair has an empty href, so the start page is compared with the report
            // output.
            const auto [file, href] = queue.takeFirst();
            const QString exported = dumpDom(chromium, QDir(folder).filePath(file), profile);
            QVERIFY2(!exported.isEmpty(), qPrintable(file));
            QVERIFY2(exported.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(file));
            QString cliFile = dir.filePath("cli.html");
            if (!href.isEmpty()) {
                cliFile = dir.filePath(QStringLiteral("page%1.html").arg(compared));
                // Other pages are rendered by the page command from the window href; period.mid(0,
                // 4) keeps only --from and --to with their dates, dropping the sections and chart
                // flags.
                r = run(cliPath(), QStringList{"page", kind, href, "--out", cliFile} + period.mid(0, 4) + common);
                QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            }
            const QString window = dumpDom(chromium, cliFile, profile);
            // Only the visible text must match, since the hrefs in the two pages point to
            // different targets.
            QCOMPARE(visibleText(exported), visibleText(window));
            ++compared;
            allText += visibleText(exported);

            static const QRegularExpression image(QStringLiteral("<img src=\"([^\"]*)\""));
            // Every image must be an SVG file in the folder that contains a title element.
            for (const QRegularExpressionMatch& m : image.globalMatch(exported)) {
                const QString svg = QString::fromUtf8(test::readFile(QDir(folder).filePath(m.captured(1))));
                QVERIFY2(svg.startsWith(QLatin1String("<svg ")) && svg.contains(QLatin1String("<title>")),
                         qPrintable(file + ": image " + m.captured(1)));
                ++images;
            }
            const QStringList links = hrefsOf(exported);
            const QStringList windowLinks = hrefsOf(window);
            // Equal link counts let the two lists be paired by index below.
            QCOMPARE(links.size(), windowLinks.size());
            for (qsizetype i = 0; i < links.size(); ++i) {
                const QString& link = links[i];
                // Exported links are bare file names in the same folder: with no slash or colon
                // they carry no directory, scheme or drive.
                QVERIFY2(!link.contains(QLatin1Char('/')) && !link.contains(QLatin1Char(':')),
                         qPrintable(file + ": " + link));
                QVERIFY2(QFileInfo::exists(QDir(folder).filePath(link)), qPrintable(file + ": broken link " + link));
                // The window href at the same index must parse, and its export file name must
                // equal the exported link.
                const std::optional<Link> target = parseHref(windowLinks[i]);
                QVERIFY(target);
                QCOMPARE(link, exportFileName(*target));
                if (!seen.contains(link)) {
                    seen.insert(link);
                    queue.append({link, windowLinks[i]});
                }
            }
        }
        // Every written page was reached, and Cyrillic arrived as Cyrillic.
        const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
        // Each HTML file in the folder was compared exactly once, because seen kept duplicates out
        // of the queue.
        QCOMPARE(compared, pages.size());
        QVERIFY2(allText.contains(expectedText), qPrintable(expectedText));
        // These character sequences appear when UTF-8 or Windows-1251 text is decoded in the wrong
        // charset; the list also includes the Unicode replacement character.
        for (const QString& broken : {QStringLiteral("Ð"), QStringLiteral("Ñ"), QStringLiteral("Ã"),
                                      QStringLiteral("\uFFFD"), QStringLiteral("Рџ")})
            QVERIFY2(!allText.contains(broken), qPrintable(broken));
        if (kind == QLatin1String("web")) {
            // Web, with charts on, must reach at least 12 pages and exactly 2 images.
            QVERIFY(compared >= 12);
            QCOMPARE(images, 2);
        }
    }
};

QTEST_GUILESS_MAIN(TstExportInBrowser)
#include "tst_ExportInBrowser.moc"
