#include "common/NameOrder.h"

#include <QTest>

using namespace zarvum;

class TstNameOrder : public QObject {
    Q_OBJECT
private slots:
    void sortsAsPeopleSortNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("case ignored") << QStringList{"zoe", "Bob", "anna", "Carl"}
                                      << QStringList{"anna", "Bob", "Carl", "zoe"};
        QTest::newRow("Russian alphabet, case ignored")
            << QStringList{"яков", "Борис", "ёлкин", "Евгений", "жанна", "Анна"}
            << QStringList{"Анна", "Борис", "Евгений", "ёлкин", "жанна", "яков"};
        // Russian collation puts the Cyrillic alphabet before the Latin one.
        QTest::newRow("Cyrillic and Latin")
            << QStringList{"zoe", "Яков", "anna", "борис", "Bob"} << QStringList{"борис", "Яков", "anna", "Bob", "zoe"};
        // Names equal but for case stay side by side in a fixed order, and a
        // name listed twice stays twice: the list is sorted, not merged.
        QTest::newRow("equal but for case") << QStringList{"ivan", "Petr", "IVAN", "Ivan", "petr"}
                                            << QStringList{"IVAN", "Ivan", "ivan", "Petr", "petr"};
        QTest::newRow("mailboxes") << QStringList{"zoe@x", "Bob@x", "alice@x", "bob@x"}
                                   << QStringList{"alice@x", "Bob@x", "bob@x", "zoe@x"};
        QTest::newRow("empty name first") << QStringList{"b", "", "A"} << QStringList{"", "A", "b"};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }
    void sortsAsPeopleSortNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        sortNames(names);
        QCOMPARE(names, sorted);
        // Sorting is stable under reordering of the input.
        std::reverse(names.begin(), names.end());
        sortNames(names);
        QCOMPARE(names, sorted);
    }
};

QTEST_APPLESS_MAIN(TstNameOrder)
#include "tst_NameOrder.moc"
