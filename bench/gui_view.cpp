// How long a big detail page takes from the database to the screen and to
// paper: gui_view [--rows N] [--pdf FILE]. Builds a site analysis page of about N rows
// (20,000 by default), then times each step: the page text, the view's
// markup, the view's layout, and printing it to a PDF file. Prints figures.
#include "common/DayStamp.h"
#include "reports/Reports.h"
#include "store/Database.h"
#include "reports/Link.h"
#include "viewer/PageFrame.h"
#include "viewer/ViewMarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <cstdio>

using namespace zarvum;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    int rows = 20000;
    const QStringList args = app.arguments();
    if (args.contains("--rows"))
        rows = args[args.indexOf("--rows") + 1].toInt();

    QTemporaryDir dir;
    Database db(dir.filePath("zedezi.mdb"));
    db.beginTransaction();
    const QDate first(2026, 10, 1);
    for (int i = 0; i < rows; ++i) {
        const QDate d = first.addDays(i % 60);
        const QString url = QStringLiteral("http://www.news1.ru/catalog/item/view.html?id=%1&page=%2").arg(i).arg(i % 97);
        db.execute("INSERT INTO http (datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes) VALUES (?,?,?,?,?,?,?,?)",
                   {d.toString("dd/MMM/yyyy:10:00:00"), d.toString("dd.MM.yyyy"), dayStamp(d), "192.168.0.10",
                    QStringLiteral("user%1").arg(i % 7), url, "http://www.news1.ru", 1000 + i});
    }
    db.commit();

    ReportRequest request;
    request.start = first;
    request.end = first.addDays(90);
    request.priceIn = QStringLiteral(" 1,50");
    request.locale = QLocale();

    QElapsedTimer t;
    t.start();
    const QString page = framePage(buildDetailBody(db, request, Link{"6", "http://www.news1.ru"}));
    const double buildSeconds = t.nsecsElapsed() / 1e9;

    t.restart();
    const QString markup = markupForView(page);
    const double markupSeconds = t.nsecsElapsed() / 1e9;

    QTextBrowser view;
    view.resize(625, 480);
    t.restart();
    view.setHtml(markup);
    view.show();
    QApplication::processEvents();
    const double layoutSeconds = t.nsecsElapsed() / 1e9;
    const QSizeF size = view.document()->size();

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = args.contains("--pdf") ? args[args.indexOf("--pdf") + 1] : dir.filePath("page.pdf");
    printer.setOutputFileName(pdf);
    t.restart();
    view.document()->print(&printer);
    const double printSeconds = t.nsecsElapsed() / 1e9;

    std::printf("site analysis page: %d rows, %.1f MB of HTML\n", rows, page.size() * 2 / 1048576.0);
    std::printf("build page text:   %.3f s\n", buildSeconds);
    std::printf("view markup:       %.3f s\n", markupSeconds);
    std::printf("view layout:       %.3f s (document %.0f px high)\n", layoutSeconds, size.height());
    std::printf("shown in total:    %.3f s\n", buildSeconds + markupSeconds + layoutSeconds);
    std::printf("print to PDF:      %.3f s (%.1f MB)\n", printSeconds, QFileInfo(pdf).size() / 1048576.0);
    return 0;
}
