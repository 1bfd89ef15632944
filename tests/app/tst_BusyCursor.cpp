#include "support/ScriptedDialogs.h"

#include "common/Error.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// The override cursor now, or Qt::ArrowCursor when there is none.
Qt::CursorShape cursorNow()
{
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

// Notes the cursor the user sees while a message is shown.
class CursorNotingDialogs : public ScriptedDialogs {
public:
    QList<Qt::CursorShape> cursorsAtMessages;
    void error(const QString& message) override
    {
        cursorsAtMessages << cursorNow();
        ScriptedDialogs::error(message);
    }
    void info(const QString& message) override
    {
        cursorsAtMessages << cursorNow();
        ScriptedDialogs::info(message);
    }
};

} // namespace

// While the window works without answering (a report or a detail page being
// built), the pointer says so; it is the plain arrow again before any message
// is shown and once the work is done, also when it failed.
class TstBusyCursor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void waitCursorOnlyWhileAPageIsBuilt_data()
    {
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("fails");
        QTest::newRow("report") << true << false;
        QTest::newRow("report that fails") << true << true;
        QTest::newRow("detail page") << false << false;
        QTest::newRow("detail page that fails") << false << true;
    }
    void waitCursorOnlyWhileAPageIsBuilt()
    {
        QFETCH(bool, summary);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        CursorNotingDialogs dialogs;
        MainWindow window(dir.filePath("kerio.ini"), dir.filePath("zedezi.mdb"), &dialogs);
        Qt::CursorShape whileBuilding = Qt::ArrowCursor;
        auto build = [&]() -> QString {
            whileBuilding = cursorNow();
            if (fails)
                throw Error("'x' is not a valid integer value");
            return QStringLiteral("<B>page</B>");
        };
        window.setSummaryBuilder([&](Database&, const ReportRequest&) { return build(); });
        window.setDetailBuilder([&](Database&, const ReportRequest&, const Link&) { return build(); });
        if (summary)
            control<QPushButton>(&window, "CreateResult")->click();
        else
            window.followLink({"5", "petrov"});
        QCOMPARE(whileBuilding, Qt::WaitCursor);
        QCOMPARE(cursorNow(), Qt::ArrowCursor);
        QCOMPARE(dialogs.errors.size(), fails ? 1 : 0);
        QCOMPARE(dialogs.cursorsAtMessages, fails ? QList<Qt::CursorShape>{Qt::ArrowCursor} : QList<Qt::CursorShape>{});
    }

    void busyCursorWhileImportingOnly()
    {
        QTemporaryDir dir;
        CursorNotingDialogs dialogs;
        MainWindow window(dir.filePath("kerio.ini"), dir.filePath("zedezi.mdb"), &dialogs);
        QByteArray log;
        for (int i = 0; i < 2000; ++i)
            log +=
                "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://intranet/a HTTP/1.1\" 200 5120 0\r\n";
        control<QLineEdit>(&window, "PatchHttp")->setText(writeFile(dir, "http.log", log));
        QList<Qt::CursorShape> whileImporting;
        // The import keeps the window painted: a timer of the window fires
        // during it and sees the pointer.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            if (window.isImporting())
                whileImporting << cursorNow();
        });
        watch.start();
        dialogs.answers = {false};
        control<QPushButton>(&window, "LoadHttp")->click();
        watch.stop();
        QCOMPARE(dialogs.errors, QStringList());
        QCOMPARE(dialogs.infos.size(), 1);
        QCOMPARE(dialogs.cursorsAtMessages, QList<Qt::CursorShape>{Qt::ArrowCursor});
        QCOMPARE(cursorNow(), Qt::ArrowCursor);
        QVERIFY(!whileImporting.isEmpty());
        for (Qt::CursorShape shape : whileImporting)
            QCOMPARE(shape, Qt::BusyCursor);
    }
};

QTEST_MAIN(TstBusyCursor)
#include "tst_BusyCursor.moc"
