// The mail report and its detail pages over the same messages written in
// either form of the mail log (and in a log that changes form halfway) must
// be the same pages.
#include "../../bench/LogGenerator.h"
#include "import/LogImport.h"
#include "reports/Reports.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;
using namespace zarvum::bench;

namespace {

// Both generators produce this many messages, and the halfway data row switches form after
// kMessages / 2 of them.
constexpr int kMessages = 1500;

// Every option except the form is the same for both generators, fixed seed included, so the test
// relies on them producing the same messages written in different line forms.
GeneratorOptions officeOptions(MailForm form)
{
    GeneratorOptions o;
    o.seed = 15;
    o.users = 6;
    o.sites = 40;
    o.months = 2;
    o.start = QDateTime(QDate(2026, 10, 1), QTime(8, 0), Qt::UTC);
    o.mailForm = form;
    return o;
}

// The first `firstForm` messages in the first form, the rest in the later one.
QByteArray mailLog(int firstForm)
{
    // Both generators advance on every pass, so index i means the same message in either. With
    // firstForm 750, messages 0 to 749 come from the positional generator and 750 to 1499 from the
    // reception one; mailLog(kMessages) is positional throughout.
    MailLogGenerator positional(kMessages, officeOptions(MailForm::Positional));
    MailLogGenerator reception(kMessages, officeOptions(MailForm::Reception));
    QByteArray out;
    for (int i = 0; i < kMessages; ++i) {
        const QByteArray a = positional.nextLine();
        const QByteArray b = reception.nextLine();
        out += i < firstForm ? a : b;
    }
    return out;
}

struct ImportedLog {
    QTemporaryDir dir;
    // Members are built in declaration order, so the temporary directory exists before the
    // database path is taken from it.
    Database db{dir.filePath("zedezi.mdb")};
    ImportSummary summary;

    explicit ImportedLog(const QByteArray& log)
    {
        ImportOptions o;
        o.kind = LogKind::Mail;
        o.path = test::writeFile(dir, "mail.log", log);
        o.resume = false;
        summary = test::importWithSettings(db, dir.filePath("kerio.ini"), o);
    }

    ReportRequest request()
    {
        ReportRequest r;
        r.kind = LogKind::Mail;
        // The period from September to December encloses the generated months starting on October
        // 1. The user list is read from each database, so each import is reported over its own
        // users.
        r.start = QDate(2026, 9, 1);
        r.end = QDate(2026, 12, 31);
        r.users = selectionUsers(db, LogKind::Mail, r.start, r.end);
        r.sections = {true, true, true, true};
        r.priceIn = QStringLiteral(" 1,50");
        r.priceOut = QStringLiteral(" 2,25");
        return r;
    }

    // The summary and every page reachable from it by its links, by href.
    QMap<QString, QString> pages()
    {
        // This is a breadth-first walk. The empty key holds the summary, and each href is inserted
        // before it is queued, so it is built and visited once. An href that does not parse is
        // stored as an empty page, which samePages then reports.
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        const ReportRequest r = request();
        QMap<QString, QString> out;
        out.insert(QString(), buildSummaryBody(db, r));
        QStringList queue{QString()};
        while (!queue.isEmpty()) {
            const QString page = out.value(queue.takeFirst());
            for (const QRegularExpressionMatch& m : href.globalMatch(page)) {
                const QString h = m.captured(1);
                if (out.contains(h))
                    continue;
                const std::optional<Link> link = parseHref(h);
                out.insert(h, link ? buildDetailBody(db, r, *link) : QString());
                queue.append(h);
            }
        }
        return out;
    }
};

} // namespace

class TstMailLogForms : public QObject {
    Q_OBJECT
private slots:
    void samePages_data()
    {
        QTest::addColumn<int>("firstForm");
        QTest::newRow("later form throughout") << 0;
        QTest::newRow("form changes halfway") << kMessages / 2;
    }
    void samePages()
    {
        QFETCH(int, firstForm);
        ImportedLog old(mailLog(kMessages));
        ImportedLog other(mailLog(firstForm));

        // The same rows from different lines: the later form has a delivery
        // line per recipient, and one reception line for several recipients.
        QCOMPARE(old.summary.stored + old.summary.extraRows, other.summary.stored + other.summary.extraRows);
        // The positional import must add no extra rows, while the other import has passed over
        // delivery lines whichever way its form is split.
        QCOMPARE(old.summary.extraRows, 0);
        QVERIFY(other.summary.passedOverDelivery > 0);
        if (firstForm == 0) {
            QVERIFY(other.summary.extraRows > 0);
            QCOMPARE(other.summary.passedOverDelivery, old.summary.stored);
            QCOMPARE(other.summary.passedOverServices, old.summary.passedOverServices);
        }
        QCOMPARE(other.summary.skipped, 0);

        const QMap<QString, QString> expected = old.pages();
        const QMap<QString, QString> actual = other.pages();
        // Fewer pages would mean the walk found few links, which would make the equality below a
        // weak check; the message shows the count.
        QVERIFY2(expected.size() > 20, qPrintable(QString::number(expected.size())));
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            QVERIFY2(actual.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("page «%1» differs").arg(it.key())));
        }
    }
};

QTEST_GUILESS_MAIN(TstMailLogForms)
#include "tst_MailLogForms.moc"
