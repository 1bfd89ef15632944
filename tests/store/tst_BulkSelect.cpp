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
    // A pass maps the file while it reads and leaves the connection's own
    // setting as it found it: after the rows, after a pass stopped early,
    // after a statement the engine refuses and after a value it does not
    // take. A setting left behind would change how every later statement
    // of the connection reads the file.
    void mapSizeComesBackWhenThePassEnds()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        for (int i = 0; i < 3; ++i)
            test::insertWeb(db, QDate(2007, 1, 5 + i), "10.0.0.1", QStringLiteral("u%1").arg(i), "http://a.com/", "http://a.com", 100 + i);
        db.execute(QStringLiteral("PRAGMA main.mmap_size=65536"));
        const qint64 before = mapSizeOf(db);
        QCOMPARE(before, qint64(65536));
        {
            BulkSelect rows(db, QStringLiteral("SELECT Users FROM http ORDER BY Users"));
            QVERIFY(mapSizeOf(db) > before); // mapped while the pass runs
            QStringList users;
            while (rows.next())
                users << QString::fromUtf8(rows.value(0).text);
            QCOMPARE(users, (QStringList{"u0", "u1", "u2"}));
        }
        QCOMPARE(mapSizeOf(db), before);
        {
            BulkSelect rows(db, QStringLiteral("SELECT Users FROM http"));
            QVERIFY(rows.next());
        }
        QCOMPARE(mapSizeOf(db), before);

        const QString refused = test::errorOf([&] { BulkSelect rows(db, QStringLiteral("SELECT nosuchcolumn FROM http")); });
        QVERIFY2(refused.contains(QStringLiteral("ошибка в запросе")) && refused.contains(QStringLiteral("nosuchcolumn")), qPrintable(refused));
        QCOMPARE(mapSizeOf(db), before);

        const QString badValue = test::errorOf([&] { BulkSelect rows(db, QStringLiteral("SELECT Users FROM http WHERE Users = ?"), {1, 2}); });
        QVERIFY2(badValue.contains(QStringLiteral("значение не принято")), qPrintable(badValue));
        QCOMPARE(mapSizeOf(db), before);
    }
};

QTEST_GUILESS_MAIN(TstBulkSelect)
#include "tst_BulkSelect.moc"
