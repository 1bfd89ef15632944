#include "common/Error.h"
#include "store/BulkSelect.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

namespace {

qint64 mapSizeOf(Database& db)
{
    RowSet rows = db.select(QStringLiteral("PRAGMA main.mmap_size"));
    if (!rows.next())
        qFatal("PRAGMA mmap_size gave no row");
    return rows.number(QStringLiteral("mmap_size"));
}

} // namespace

class TstBulkSelect : public QObject {
    Q_OBJECT
private slots:
    // A pass maps the file while it reads and leaves the map on the
    // connection, so that the statements after it read through the map too
    // (three times faster for a plain count(*) over 1M rows than with the
    // setting given back); the rows come whole either way.
    void thePassLeavesTheMapForLaterStatements()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        for (int i = 0; i < 3; ++i)
            test::insertWeb(db, QDate(2007, 1, 5 + i), "10.0.0.1", QStringLiteral("u%1").arg(i), "http://a.com/",
                            "http://a.com", 100 + i);
        db.execute(QStringLiteral("PRAGMA main.mmap_size=65536"));
        {
            BulkSelect rows(db, QStringLiteral("SELECT Users FROM http ORDER BY Users"));
            QStringList users;
            while (rows.next())
                users << QString::fromUtf8(rows.value(0).text);
            QCOMPARE(users, (QStringList{"u0", "u1", "u2"}));
        }
        QVERIFY(mapSizeOf(db) > 65536);
        RowSet later = db.select(QStringLiteral("SELECT count(*) AS n, sum(Sizes) AS s FROM http"));
        QVERIFY(later.next());
        QCOMPARE(later.number("n"), 3);
        QCOMPARE(later.number("s"), 303);
    }

    // A statement the engine refuses and a value it does not take stop the
    // pass before its first row, with the database's name and the cause.
    void refusalsNameTheCause()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        db.ensureOpen();
        const QString refused = test::errorOf(
            [&] { BulkSelect rows(db, QStringLiteral("SELECT nosuchcolumn FROM http")); });
        QVERIFY2(refused.startsWith(QStringLiteral("Ошибка базы данных «zedezi.mdb»: ошибка в запросе.\n")),
                 qPrintable(refused));
        QVERIFY2(refused.contains(QStringLiteral("nosuchcolumn")), qPrintable(refused));
        const QString badValue = test::errorOf([&] {
            BulkSelect rows(db, QStringLiteral("SELECT Users FROM http WHERE Users = ?"), {1, 2});
        });
        QVERIFY2(badValue.startsWith(QStringLiteral("Ошибка базы данных «zedezi.mdb»: значение не принято.\n")),
                 qPrintable(badValue));
    }
};

QTEST_GUILESS_MAIN(TstBulkSelect)
#include "tst_BulkSelect.moc"
