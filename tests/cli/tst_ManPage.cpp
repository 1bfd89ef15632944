/*
 * Compares each program's --help output with the source of its manual page. Every long option that
 * --help prints must occur somewhere in the page, and every command of a zarvum-cli usage line
 * must have a subsection heading. The paths come from ZARVUM_BINARY_DIR and ZARVUM_SOURCE_DIR, and
 * all gaps are gathered before a single failure names them.
 */
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace zarvum;

namespace {

QString helpOf(const QString& program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the windowed program print its help without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--help")});
    // A program that hangs aborts the whole test run rather than one row; only standard output is
    // kept.
    if (!p.waitForFinished(60000))
        qFatal("%s --help did not finish", qPrintable(program));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QSet<QString> longOptions(const QString& text)
{
    QSet<QString> names;
    // A name needs at least two letters after the dashes and cannot end in a hyphen. So
    // '--no-resume,' gives '--no-resume', while a bare '--' gives nothing; the set drops repeats.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*[a-z]"));
    for (const QRegularExpressionMatch& m : option.globalMatch(text))
        names.insert(m.captured());
    return names;
}

} // namespace

// The manual pages keep up with the programs: every command and every option
// that --help lists has its place in the page.
class TstManPage : public QObject {
    Q_OBJECT
private slots:
    void pageCoversTheHelp_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("page");
        QTest::newRow("zarvum-cli") << "zarvum-cli"
                                    << "zarvum-cli.1.in";
        QTest::newRow("zarvum") << "zarvum"
                                << "zarvum.1.in";
    }
    void pageCoversTheHelp()
    {
        QFETCH(QString, program);
        QFETCH(QString, page);
        const QString help = helpOf(qEnvironmentVariable("ZARVUM_BINARY_DIR") + "/src/" + program);
        QVERIFY2(help.contains("--help"), qPrintable(help));
        QString man = QString::fromUtf8(
            test::readFile(qEnvironmentVariable("ZARVUM_SOURCE_DIR") + "/packaging/" + page));
        QVERIFY(!man.isEmpty());
        // Roff spells a hyphen of an option "\-".
        man.replace(QStringLiteral("\\-"), QStringLiteral("-"));

        QStringList missing;
        for (const QString& option : longOptions(help)) {
            // This is a plain substring test, so an option also counts as covered when it appears
            // only inside a longer one.
            if (!man.contains(option))
                missing << option;
        }
        // Each command of the usage lines has a section of its own.
        static const QRegularExpression command(QStringLiteral("^\\s+zarvum-cli ([a-z]+) "),
                                                QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch& m : command.globalMatch(help)) {
            if (!man.contains(QStringLiteral(".SS \"%1 ").arg(m.captured(1))))
                missing << QStringLiteral("command %1").arg(m.captured(1));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 lacks: %2").arg(page, missing.join(", "))));
    }
};

QTEST_GUILESS_MAIN(TstManPage)
#include "tst_ManPage.moc"
