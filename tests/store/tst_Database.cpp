#include "common/Error.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

class TstDatabase : public QObject {
    Q_OBJECT
private slots:
    void createsFileAndTablesOnFirstStatement()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("zedezi.mdb");
        {
            Database db(path);
            QVERIFY(!QFile::exists(path));
            db.execute("INSERT INTO mail (tip, Datka, UDatka, FromMail, ToMail, SizeMail) VALUES (?,?,?,?,?,?)",
                       {2, "18.04.2006", 1145318400, "a'b", "c", 10});
            QVERIFY(QFile::exists(path));
        }
        Database db(path);
        RowSet rows = db.select("SELECT FromMail, Sum(kolvo) as Kolvo, DAY(datka) AS d, month(DATKA) m, Year(Datka) y "
                                "FROM MAIL GROUP BY FromMail");
        QVERIFY(rows.next());
        QCOMPARE(rows.text("frommail"), QStringLiteral("a'b"));
        QCOMPARE(rows.number("kolvo"), 1); // Kolvo defaults to one message
        QCOMPARE(rows.number("D"), 18);
        QCOMPARE(rows.number("m"), 4);
        QCOMPARE(rows.number("y"), 2006);
        QVERIFY(!rows.next());
    }

    void reportsEngineErrorsWithContext()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        const QString message = test::errorOf([&] { db.select("SELECT nosuchcolumn FROM http"); });
        QVERIFY2(message.contains("nosuchcolumn"), qPrintable(message));
        QVERIFY(message.contains("zedezi.mdb"));
        // A folder in place of the file cannot be opened.
        Database bad(dir.path());
        QVERIFY_THROWS_EXCEPTION(Error, bad.ensureOpen());
    }

    void sizesAre64Bit()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        for (int i = 0; i < 3; ++i)
            db.execute("INSERT INTO http (Users, Sizes) VALUES (?, ?)", {"u", qint64(3) << 30});
        RowSet rows = db.select("SELECT Sum(Sizes) as Sizes FROM HTTP");
        QVERIFY(rows.next());
        QCOMPARE(rows.number("sizes"), qint64(9) << 30);
    }
};

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_Database.moc"
