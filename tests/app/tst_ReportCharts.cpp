#include "support/ScriptedDialogs.h"

#include "reports/Charts.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// Pixels of the image that are neither white nor the grid's grey: the bars
// and text.
int inkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qBlue(p) > 0xc0 && qRed(p) < 0x60)
                ++inked; // the blue of the bars
        }
    }
    return inked;
}

} // namespace

// The charts in the window: drawn into the page as images, kept when going
// back to the summary, printed with it, the switch remembered.
class TstReportCharts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void chartsShowPrintAndStay()
    {
        WindowFixture f;
        const QString log = writeFile(f.dir, "http.log",
                                      "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET "
                                      "http://intranet/news/today.html HTTP/1.1\" 200 5120000 0\r\n"
                                      "192.168.0.16 - Иван [19/Apr/2006:08:00:00 +0400] \"GET http://www.example.com/a "
                                      "HTTP/1.1\" 200 1048576 0\r\n");
        auto window = f.open();
        window->resize(1100, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        loadHttpLog(f, window.get(), log);
        setPeriod(window.get(), QDate(2006, 4, 1), QDate(2006, 4, 30));
        control<QCheckBox>(window.get(), "CheckAllDetal")->click();
        auto* charts = control<QCheckBox>(window.get(), "CheckCharts");
        QVERIFY(!charts->isChecked()); // off until the user asks for them
        charts->click();
        QVERIFY(readFile(f.iniPath).contains("Charts=1"));
        control<QPushButton>(window.get(), "CreateResult")->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QVERIFY(window->currentPage().contains("<img src=\"chart-web-days.svg\""));

        auto* view = control<QTextBrowser>(window.get(), "WebBrowser");
        const auto chartImage = [&](const char* name) {
            return view->document()
                ->resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)))
                .value<QImage>();
        };
        QImage days = chartImage("chart-web-days.svg");
        QCOMPARE(days.size(), QSize(kChartWidth, kChartHeight));
        QVERIFY(inkedPixels(days) > 100);
        QVERIFY(inkedPixels(chartImage("chart-web-users.svg")) > 100);
        if (!qEnvironmentVariableIsEmpty("ZARVUM_SCREENSHOT_DIR"))
            window->grab().save(qEnvironmentVariable("ZARVUM_SCREENSHOT_DIR") + "/report-charts.png");

        // A detail page and back: the summary shows its charts again.
        window->followLink({"5", "user1"});
        control<QPushButton>(window.get(), "BackHist")->click();
        QVERIFY(inkedPixels(chartImage("chart-web-days.svg")) > 100);

        // Printed with the page.
        const QString pdf = f.dir.filePath("report.pdf");
        window->setPrintToPdf(pdf);
        f.dialogs.answers = {true};
        control<QPushButton>(window.get(), "ButtonPrint")->click();
        QProcess images;
        images.start("pdfimages", {"-list", pdf});
        QVERIFY(images.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2 + 2, qPrintable(lines.join('\n'))); // two header lines, then one per image

        // The switch is remembered.
        auto again = f.open();
        QVERIFY(control<QCheckBox>(again.get(), "CheckCharts")->isChecked());
    }
};

QTEST_MAIN(TstReportCharts)
#include "tst_ReportCharts.moc"
