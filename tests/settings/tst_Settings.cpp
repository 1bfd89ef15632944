/*
 * Checks how Settings reads and writes each key of its INI file. Every key case is run through
 * four checks: its default when no file exists, where a write lands, the legacy "[Setup]" section
 * spelling, and the error when the file cannot be written. Other tests cover start dates written
 * in several locale forms and damaged start dates. They also cover the site list stored across
 * several keys and read back from older one-key files, and the rule that report sections default
 * to all on until a choice is stored. Raw values are checked through ReadIniString and
 * test::readFile, independently of the Settings object.
 */
#include "common/Error.h"
#include "common/ValueMessages.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace zarvum;

namespace {

// Gives booleans a readable text form, so one string column can compare every key's value.
QString shown(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Writes one digit per report section, in order: {true, false, true, true} gives "1011".
QString shown(const std::array<bool, 4>& sections)
{
    QString text;
    for (bool on : sections)
        text += on ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// One key of the settings file: how the object reads it (as text, to compare),
// a value it writes, and where in the file that value lands.
struct KeyCase {
    // Used as the data row's name.
    const char* name;
    std::function<QString(const Settings&)> get;
    std::function<void(Settings&)> set;
    // What get returns when no settings file exists yet.
    QString shownByDefault;
    QString section;
    QString key;
    // The raw text expected under section/key in the file right after set.
    QString stored;
    // What get returns from a new Settings object opened on the written file.
    QString shownAfterSet;
};

// The cases are built once and kept in a static list; data rows carry only an index into it. The
// path set with blanks around it is stored trimmed ("  /var/log/http.log " becomes
// "/var/log/http.log"), while the price " 1,50" keeps its leading blank. The date is stored as
// "15.02.2007" and read back as 2007-02-15.
const QList<KeyCase>& keyCases()
{
    static const QList<KeyCase> cases = {
        {"http log path", [](const Settings& s) { return s.logPath(LogKind::Web); },
         [](Settings& s) { s.setLogPath(LogKind::Web, QStringLiteral("  /var/log/http.log ")); }, QString(), "setup",
         "PatchHttp", "/var/log/http.log", "/var/log/http.log"},
        {"mail log path", [](const Settings& s) { return s.logPath(LogKind::Mail); },
         [](Settings& s) { s.setLogPath(LogKind::Mail, QStringLiteral("/var/log/mail.log")); }, QString(), "setup",
         "PatchMail", "/var/log/mail.log", "/var/log/mail.log"},
        {"charts", [](const Settings& s) { return shown(s.charts()); }, [](Settings& s) { s.setCharts(true); }, "off",
         "setup", "Charts", "1", "on"},
        {"start date",
         [](const Settings& s) {
             const std::optional<QDate> d = s.startDate();
             // No stored date reads as an empty optional, shown as "none".
             return d ? d->toString(Qt::ISODate) : QStringLiteral("none");
         },
         [](Settings& s) { s.setStartDate(QDate(2007, 2, 15)); }, "none", "setup", "StartDate", "15.02.2007",
         "2007-02-15"},
        {"resume method",
         [](const Settings& s) {
             // Any method other than Offset is shown as "time".
             return s.resumeMethod() == ResumeMethod::Offset ? QStringLiteral("offset") : QStringLiteral("time");
         },
         [](Settings& s) { s.setResumeMethod(ResumeMethod::Offset); }, "time", "setup", "CheckTipNumber", "1",
         "offset"},
        {"incoming price", [](const Settings& s) { return s.priceInText(); },
         [](Settings& s) { s.setPriceInText(QStringLiteral(" 1,50")); }, QString(), "setup", "CenaInMb", " 1,50",
         " 1,50"},
        {"outgoing price", [](const Settings& s) { return s.priceOutText(); },
         [](Settings& s) { s.setPriceOutText(QStringLiteral("12,05")); }, QString(), "setup", "CenaOutMb", "12,05",
         "12,05"},
        {"site list switch", [](const Settings& s) { return shown(s.siteListActive()); },
         [](Settings& s) { s.setSiteListActive(true); }, "off", "setup", "CheckWereNo", "1", "on"},
        {"site list", [](const Settings& s) { return s.siteList(); },
         [](Settings& s) { s.setSiteList(QStringLiteral("a.ru;b.ru;")); }, QString(), "setup", "BlockSyte",
         "a.ru;b.ru;", "a.ru;b.ru;"},
        {"web sections", [](const Settings& s) { return shown(s.reportSections(LogKind::Web)); },
         [](Settings& s) {
             // Each section is a key named by its index under CheckDetalHTTP; the case checks key
             // "2", the third box, which was set on.
             s.setReportSections(LogKind::Web, {true, false, true, true});
         },
         "1111", "CheckDetalHTTP", "2", "1", "1011"},
        {"mail sections", [](const Settings& s) { return shown(s.reportSections(LogKind::Mail)); },
         [](Settings& s) {
             // The mail sections go under CheckDetalMail; key "1", the only box set on, is stored
             // as "1".
             s.setReportSections(LogKind::Mail, {false, true, false, false});
         },
         "1111", "CheckDetalMail", "1", "1", "0100"},
        {"http resume state",
         [](const Settings& s) {
             const ResumeState r = s.resumeState(LogKind::Web);
             // Joins position, time and offset with '|', so the empty default shows as "||"; the
             // fourth member is not compared.
             return QStringList{r.position, r.time, r.offset}.join(QLatin1Char('|'));
         },
         [](Settings& s) {
             // Only the offset, "400", is checked in the file, under EndHttpOffset; all three
             // parts must come back from a new object.
             s.setResumeState(LogKind::Web, {"3", "18/Apr/2006:12:34:56", "400", QString()});
         },
         "||", "setup", "EndHttpOffset", "400", "3|18/Apr/2006:12:34:56|400"},
        {"mail resume state",
         [](const Settings& s) {
             const ResumeState r = s.resumeState(LogKind::Mail);
             // A cleared state reads back as position "0" with empty time and offset, stored as
             // EndMail=0.
             return QStringList{r.position, r.time, r.offset}.join(QLatin1Char('|'));
         },
         [](Settings& s) { s.setResumeState(LogKind::Mail, ResumeState::cleared()); }, "||", "setup", "EndMail", "0",
         "0||"},
    };
    return cases;
}

void addKeyRows()
{
    // One row per key case, named after the case.
    QTest::addColumn<int>("index");
    for (int i = 0; i < keyCases().size(); ++i)
        QTest::newRow(keyCases()[i].name) << i;
}

} // namespace

class tst_Settings : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init before every row, so a locale changed by one row does not carry over. The
    // Russian locale makes day-first dates the default form.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void defaultsRoundTripAndPlace_data() { addKeyRows(); }
    void defaultsRoundTripAndPlace()
    {
        QFETCH(int, index);
        const KeyCase& c = keyCases()[index];
        QTemporaryDir dir;
        Settings settings(dir.filePath("kerio.ini"));
        QCOMPARE(c.get(settings), c.shownByDefault); // no file at all
        c.set(settings);
        // ReadIniString reads the file on its own, so this checks what was written to disk, not
        // what the object holds.
        QCOMPARE(ReadIniString(settings.filePath(), c.section, c.key), c.stored);
        // A new object on the same path proves the value was read from the file.
        QCOMPARE(c.get(Settings(settings.filePath())), c.shownAfterSet);
    }

    // A file of older versions spells the section "Setup": read and written
    // in place, never a second section beside it.
    void sectionSpellingIsOne_data() { addKeyRows(); }
    void sectionSpellingIsOne()
    {
        QFETCH(int, index);
        const KeyCase& c = keyCases()[index];
        QTemporaryDir dir;
        // An older file with the section spelled "[Setup]", CRLF line ends and a Database key.
        const QString path = test::writeFile(dir, "kerio.ini", "[Setup]\r\nDatabase=base.mdb\r\n");
        Settings settings(path);
        c.set(settings);
        QCOMPARE(c.get(settings), c.shownAfterSet);
        const QByteArray text = test::readFile(path);
        // The count is made on lower-cased text, so "[Setup]" and "[setup]" side by side would
        // show up as 2.
        QCOMPARE(text.toLower().count("[setup]"), 1);
        // The original first lines stay byte for byte, so new keys are added inside the same
        // section without rewriting it.
        QVERIFY(text.startsWith("[Setup]\r\nDatabase=base.mdb\r\n"));
        QCOMPARE(settings.databaseName(), QStringLiteral("base.mdb"));
    }

    void refusedWriteNamesTheFile_data() { addKeyRows(); }
    void refusedWriteNamesTheFile()
    {
        QFETCH(int, index);
        QTemporaryDir dir;
        test::writeFile(dir, "blocker", "x");
        // A file where the settings folder should be.
        Settings settings(dir.filePath("blocker/kerio.ini"));
        try {
            keyCases()[index].set(settings);
            QFAIL("the write was not refused");
        } catch (const Error& e) {
            // The message must be exactly unwritableSettingsText for this file, and it must name
            // the file with native separators.
            QCOMPARE(e.message(), unwritableSettingsText(settings.filePath()));
            QVERIFY(e.message().contains(QDir::toNativeSeparators(settings.filePath())));
        }
    }

    void damagedStartDateIsNamed_data()
    {
        QTest::addColumn<QString>("stored");
        // 31.02.2007 has the right form, but there is no such day.
        QTest::newRow("no such day") << "31.02.2007";
        QTest::newRow("words") << "вчера";
        // A two-digit-year form followed by a stray character.
        QTest::newRow("two-digit year, day first") << "15/02/07x";
    }
    void damagedStartDateIsNamed()
    {
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath("kerio.ini");
        WriteIniString(path, "setup", "StartDate", stored);
        try {
            (void)Settings(path).startDate();
            QFAIL("a damaged date was read");
        } catch (const Error& e) {
            // The message quotes the stored text as it was and the file path with native
            // separators.
            QCOMPARE(e.message(),
                     QStringLiteral(
                         "Начало периода «%1» в файле настроек «%2» (ключ StartDate) — не дата. Укажите дату "
                         "вида ДД.ММ.ГГГГ, например 01.10.2026.")
                         .arg(stored, QDir::toNativeSeparators(path)));
        }
    }

    void startDateInOtherForms_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("russian short") << QLocale(QLocale::Russian, QLocale::Russia) << "15.02.2007"
                                       << QDate(2007, 2, 15);
        QTest::newRow("us short") << us << "2/15/2007" << QDate(2007, 2, 15);
        // Under a US locale, the dotted form is still read day first.
        QTest::newRow("day.month.year anywhere") << us << "15.02.2007" << QDate(2007, 2, 15);
        // With blanks trimmed and day first, " 1.2.2007 " is 1 February even under the US locale.
        QTest::newRow("blanks around") << us << " 1.2.2007 " << QDate(2007, 2, 1);
    }
    void startDateInOtherForms()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, stored);
        QFETCH(QDate, expected);
        // Replaces the Russian default that init set, for this row only.
        QLocale::setDefault(locale);
        QTemporaryDir dir;
        Settings settings(dir.filePath("kerio.ini"));
        WriteIniString(settings.filePath(), "setup", "StartDate", stored);
        QCOMPARE(settings.startDate(), std::optional<QDate>(expected));
        // Written back with a four-digit year, it reads the same.
        settings.setStartDate(expected);
        // Only the four-digit year is checked, not the order of day and month.
        QVERIFY(ReadIniString(settings.filePath(), "setup", "StartDate").contains(QStringLiteral("2007")));
        QCOMPARE(settings.startDate(), std::optional<QDate>(expected));
    }

    // The list of sites that are not charged is typed as several lines.
    void siteListKeepsEveryLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("one line") << "a.ru;"
                                  << "a.ru;";
        QTest::newRow("three lines") << "a.ru;\nb.ru;\nc.ru;"
                                     << "a.ru;\nb.ru;\nc.ru;";
        QTest::newRow("empty line inside") << "a.ru;\n\nc.ru;"
                                           << "a.ru;\n\nc.ru;";
        QTest::newRow("ends with a line break") << "a.ru;\n"
                                                << "a.ru;\n";
        // CR LF line breaks read back as plain LF.
        QTest::newRow("CR LF") << "a.ru;\r\nb.ru;"
                               << "a.ru;\nb.ru;";
        QTest::newRow("empty") << ""
                               << "";
        // A line that looks like a section header and a key must stay inside the list; it must not
        // become a section or override CenaInMb.
        QTest::newRow("a line that looks like a section") << "a.ru;\n[setup]\nCenaInMb=9"
                                                          << "a.ru;\n[setup]\nCenaInMb=9";
    }
    void siteListKeepsEveryLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        QTemporaryDir dir;
        Settings settings(dir.filePath("kerio.ini"));
        // The price is set before the list, so the final check shows that writing the list left
        // other keys alone.
        settings.setPriceInText(QStringLiteral(" 1,00"));
        settings.setSiteList(text);
        QCOMPARE(settings.siteList(), readBack);
        // The first line stays where older versions read the whole list, and
        // no line turns into a key of its own.
        QCOMPARE(ReadIniString(settings.filePath(), "setup", "BlockSyte"), readBack.section(QLatin1Char('\n'), 0, 0));
        QCOMPARE(settings.priceInText(), QStringLiteral(" 1,00"));
    }

    // Shrinking the list from three lines to two and then to one must remove the extra lines'
    // keys; the raw file is searched for every dropped site.
    void shorterSiteListLeavesNoOldLines()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath("kerio.ini"));
        settings.setSiteList(QStringLiteral("a.ru;\nb.ru;\nc.ru;"));
        settings.setSiteList(QStringLiteral("x.ru;\ny.ru;"));
        QCOMPARE(settings.siteList(), QStringLiteral("x.ru;\ny.ru;"));
        settings.setSiteList(QStringLiteral("z.ru;"));
        QCOMPARE(settings.siteList(), QStringLiteral("z.ru;"));
        const QByteArray file = test::readFile(settings.filePath());
        QVERIFY2(!file.contains("x.ru") && !file.contains("y.ru") && !file.contains("c.ru"), file.constData());
    }

    // Files people already have hold the list in one key and read as before;
    // a damaged count reads as that one line.
    void oldSiteListReadsAsBefore_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("readBack");
        // With no BlockSyteLines count, BlockSyte2 is ignored and the list is the one key.
        QTest::newRow("one key") << QByteArray("[setup]\nBlockSyte=a.ru; b.ru;\nBlockSyte2=stray\n") << "a.ru; b.ru;";
        // A count that is not a number makes only BlockSyte count.
        QTest::newRow("damaged count") << QByteArray("[setup]\nBlockSyte=a.ru;\nBlockSyteLines=x\nBlockSyte2=b.ru;\n")
                                       << "a.ru;";
        // A count of 3 with only two stored lines reads the missing third line as empty, so the
        // text ends in a line break: "a.ru;\nb.ru;\n".
        QTest::newRow("count past the lines")
            << QByteArray("[setup]\nBlockSyte=a.ru;\nBlockSyteLines=3\nBlockSyte2=b.ru;\n") << "a.ru;\nb.ru;\n";
    }
    void oldSiteListReadsAsBefore()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, readBack);
        QTemporaryDir dir;
        QCOMPARE(Settings(test::writeFile(dir, "kerio.ini", file)).siteList(), readBack);
    }

    // Every section until the user has chosen; a choice, even «none», stays
    // as stored, and the other log's choice does not count for this one.
    void reportSectionsUntilChosen_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("mail");
        QTest::newRow("other keys only") << QByteArray("[setup]\nCheckTipNumber=0\n") << "1111"
                                         << "1111";
        // All four web keys stored as 0 read as "0000", while the untouched mail sections stay
        // "1111".
        QTest::newRow("none ticked") << QByteArray("[CheckDetalHTTP]\n0=0\n1=0\n2=0\n3=0\n") << "0000"
                                     << "1111";
        // Once any mail key is stored, the missing ones read as off: only key 2 is on, giving
        // "0010".
        QTest::newRow("one key stored") << QByteArray("[CheckDetalMail]\n2=1\n") << "1111"
                                        << "0010";
        // An empty web section, and a mail section whose key has an empty value, both still read
        // as all on.
        QTest::newRow("empty section") << QByteArray("[CheckDetalHTTP]\n[CheckDetalMail]\n0=\n") << "1111"
                                       << "1111";
    }
    void reportSectionsUntilChosen()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, web);
        QFETCH(QString, mail);
        QTemporaryDir dir;
        const Settings settings(test::writeFile(dir, "kerio.ini", file));
        QCOMPARE(shown(settings.reportSections(LogKind::Web)), web);
        QCOMPARE(shown(settings.reportSections(LogKind::Mail)), mail);
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_Settings.moc"
