/*
 * Tests ReadIniString, WriteIniString and WriteIniStrings against files in temporary folders. They
 * cover case-insensitive sections and keys, encodings, value cutting, in-place replacement and
 * refused or failing writes that leave the old file untouched. The safe-write fault hook is
 * process state set by setSafeWriteFaultForTesting, and it is cleared on both paths before later
 * writes. Further tests cover writeFileSafely on a full device, databaseLocation resolving against
 * the settings file's folder, and ReadRegistryString off Windows.
 */
#include "common/Error.h"
#include "common/SafeFile.h"
#include "common/ValueMessages.h"
#include "settings/DatabaseLocation.h"
#include "settings/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QTest>
#include <cerrno>
#include <cstring>

using namespace zarvum;

class TstIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsWhatAFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // CR LF lines, a value with a leading blank, an empty value, a blank line between
        // sections, and keys padded with blanks in the second section.
        const QByteArray ini = "[setup]\r\nPatchHttp=C:\\logs\\http.log\r\nCenaInMb= 1,50\r\nEmpty=\r\n"
                               "\r\n[CheckDetalHTTP]\r\n0=1\r\n  1 = 0\r\n";
        QTest::newRow("exact names") << ini << "setup"
                                     << "PatchHttp" << QStringLiteral("C:\\logs\\http.log");
        QTest::newRow("section in other case") << ini << "Setup"
                                               << "PatchHttp" << QStringLiteral("C:\\logs\\http.log");
        QTest::newRow("key in other case") << ini << "SETUP"
                                           << "patchhttp" << QStringLiteral("C:\\logs\\http.log");
        QTest::newRow("leading blank of a price kept") << ini << "setup"
                                                       << "CenaInMb" << QStringLiteral(" 1,50");
        QTest::newRow("empty value") << ini << "setup"
                                     << "Empty" << QString();
        // Blanks around the key are dropped, but the blank after '=' stays part of the value.
        QTest::newRow("blanks around key") << ini << "checkdetalhttp"
                                           << "1" << QStringLiteral(" 0");
        // A lookup only sees keys of the named section.
        QTest::newRow("key of another section") << ini << "CheckDetalHTTP"
                                                << "PatchHttp" << QString();
        QTest::newRow("missing section") << ini << "CheckDetalMail"
                                         << "0" << QString();
        QTest::newRow("missing key") << ini << "setup"
                                     << "StartDate" << QString();
        QTest::newRow("utf8 text") << QByteArray("[setup]\nBlockSyte=\xd1\x81\xd0\xb0\xd0\xb9\xd1\x82;\n") << "setup"
                                   << "BlockSyte" << QStringLiteral("сайт;");
        // A cp1251 file and the UTF-8 row above must read back as the same text.
        QTest::newRow("old cp1251 file") << QByteArray("[setup]\r\nBlockSyte=\xf1\xe0\xe9\xf2;\r\n") << "setup"
                                         << "BlockSyte" << QStringLiteral("сайт;");
        QTest::newRow("utf8 byte order mark") << QByteArray("\xef\xbb\xbf[setup]\nA=1\n") << "setup"
                                              << "A" << QStringLiteral("1");
        QTest::newRow("value with equals sign") << QByteArray("[setup]\nA=b=c\n") << "setup"
                                                << "A" << QStringLiteral("b=c");
        // Keys differing only in case are one key, and the first line wins.
        QTest::newRow("first of two equal keys") << QByteArray("[setup]\nA=1\na=2\n") << "setup"
                                                 << "A" << QStringLiteral("1");
    }
    void readsWhatAFileHolds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = test::writeFile(dir, "kerio.ini", file);
        QCOMPARE(ReadIniString(path, section, key), value);
    }

    void missingFileReadsEmpty()
    {
        QTemporaryDir dir;
        const QString value = ReadIniString(dir.filePath("kerio.ini"), "setup", "PatchHttp");
        QVERIFY(value.isEmpty());
        // Reading a missing file must not create it.
        QVERIFY(!QFile::exists(dir.filePath("kerio.ini")));
    }

    void writeCreatesFileAndReadsBackInEitherCase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kerio.ini");
        WriteIniString(path, "Setup", "StartDate", "01.02.2008");
        WriteIniString(path, "setup", "CheckWereNo", "1");
        QCOMPARE(ReadIniString(path, "setup", "startdate"), QStringLiteral("01.02.2008"));
        QCOMPARE(ReadIniString(path, "SETUP", "CheckWereNo"), QStringLiteral("1"));
        // "Setup" and "setup" are one section, not two.
        QCOMPARE(test::readFile(path).count(QByteArrayView("[")), 1);
    }

    void writeReplacesTheValueAndKeepsTheRest()
    {
        QTemporaryDir dir;
        const QString path = test::writeFile(dir, "kerio.ini",
                                             "[setup]\r\nPatchHttp=a\r\nEndHttp=5\r\n\r\n[CheckDetalMail]\r\n0=1\r\n");
        // Section and key are matched case-insensitively, but the file keeps the spelling
        // "EndHttp" already in it.
        WriteIniString(path, "SETUP", "endhttp", "0");
        WriteIniString(path, "setup", "EndTimeHttp", "");
        WriteIniString(path, "CheckDetalHTTP", "3", "1");
        // The replaced line stays in place, a new key goes at the end of its section before the
        // blank line, and a new section is appended at the end of the file. The CR LF endings of
        // the existing file are kept throughout.
        QCOMPARE(test::readFile(path), QByteArray("[setup]\r\nPatchHttp=a\r\nEndHttp=0\r\nEndTimeHttp=\r\n\r\n"
                                                  "[CheckDetalMail]\r\n0=1\r\n[CheckDetalHTTP]\r\n3=1\r\n"));
    }

    void emptyValueKeepsItsLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kerio.ini");
        WriteIniString(path, "setup", "EndTimeMail", "12/Mar/2006 10:00:00");
        WriteIniString(path, "setup", "EndTimeMail", "");
        QCOMPARE(ReadIniString(path, "setup", "EndTimeMail"), QString());
        // An empty value keeps a "Key=" line rather than removing the key; a file created by these
        // writes uses LF endings.
        QVERIFY(test::readFile(path).contains("\nEndTimeMail=\n"));
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        // 13 characters times 200 gives 2600, so the value must come back cut to its first 2047
        // characters.
        const QString longList = QString("site.example;").repeated(200);
        QTest::newRow("untouched price") << QStringLiteral("  ,  ") << QStringLiteral("  ,  ");
        QTest::newRow("price with leading blank") << QStringLiteral(" 1,50") << QStringLiteral(" 1,50");
        QTest::newRow("cyrillic path") << QStringLiteral("C:\\Логи\\http.log") << QStringLiteral("C:\\Логи\\http.log");
        QTest::newRow("2047 characters") << QString(2047, 'x') << QString(2047, 'x');
        QTest::newRow("long list cut to 2047") << longList << longList.left(2047);
        // Only the first line of a multi-line value is stored, and a trailing CR is dropped as
        // well.
        QTest::newRow("multi-line LF") << QStringLiteral("a.ru;\nb.ru;") << QStringLiteral("a.ru;");
        QTest::newRow("multi-line CR LF") << QStringLiteral("a.ru;\r\nb.ru;") << QStringLiteral("a.ru;");
        // The second line must not become a section or key; the PatchHttp check below would see
        // the x.
        QTest::newRow("second line like a section")
            << QStringLiteral("a;\n[setup]\nPatchHttp=x") << QStringLiteral("a;");
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, written);
        QFETCH(QString, readBack);
        QTemporaryDir dir;
        const QString path = dir.filePath("kerio.ini");
        WriteIniString(path, "setup", "BlockSyte", written);
        // Written after BlockSyte so a value that spilled onto following lines would show up in
        // this key.
        WriteIniString(path, "setup", "PatchHttp", "C:\\http.log");
        QCOMPARE(ReadIniString(path, "setup", "BlockSyte"), readBack);
        // A value never spills into the keys around it.
        QCOMPARE(ReadIniString(path, "setup", "PatchHttp"), QStringLiteral("C:\\http.log"));
    }

    void oldCp1251FileIsRewrittenAsUtf8()
    {
        QTemporaryDir dir;
        const QString path = test::writeFile(dir, "kerio.ini", "[setup]\r\nBlockSyte=\xf1\xe0\xe9\xf2;\r\n");
        WriteIniString(path, "setup", "CheckWereNo", "1");
        QCOMPARE(ReadIniString(path, "setup", "BlockSyte"), QStringLiteral("сайт;"));
        // Any write rewrites the whole file in UTF-8.
        QVERIFY(test::readFile(path).contains("BlockSyte=\xd1\x81\xd0\xb0\xd0\xb9\xd1\x82;"));
    }

    void refusedWriteThrowsAndKeepsTheFile_data()
    {
        QTest::addColumn<QString>("relativePath");
        // A folder where the file should be, and a file where a folder should
        // be: both refused whoever runs the test.
        QTest::newRow("path is a folder") << QStringLiteral("folder");
        QTest::newRow("parent is a file") << QStringLiteral("kerio.ini/kerio.ini");
    }
    void refusedWriteThrowsAndKeepsTheFile()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        // Makes the "folder" row hit a directory, while kerio.ini, written below, makes the other
        // row's parent a regular file.
        QDir(dir.path()).mkdir("folder");
        const QByteArray before = "[setup]\nStartDate=01.01.2003\n";
        const QString iniPath = test::writeFile(dir, "kerio.ini", before);
        const QString path = dir.filePath(relativePath);
        try {
            WriteIniString(path, "setup", "StartDate", "02.02.2004");
            QFAIL("the write was not refused");
        } catch (const Error& e) {
            // The message names the path with native separators.
            QCOMPARE(e.message(),
                     QStringLiteral(
                         "Не удалось записать файл настроек «%1». Проверьте, что папка доступна для записи и на "
                         "диске есть место; прежний файл не изменён.")
                         .arg(QDir::toNativeSeparators(path)));
        }
        // The real settings file is left byte for byte as it was.
        QCOMPARE(test::readFile(iniPath), before);
    }

    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QByteArray before = "[setup]\nStartDate=01.01.2003\nEndHttpOffset=300\n";
        const QString iniPath = test::writeFile(dir, "kerio.ini", before);
        // The hook makes every safe write fail with this text; it is cleared in both branches so
        // the write below can succeed.
        setSafeWriteFaultForTesting([](const QString&) { return QStringLiteral("No space left on device"); });
        try {
            WriteIniStrings(iniPath, "setup", {{"EndHttpOffset", "600"}, {"EndTimeHttp", "18/Apr/2006:12:00:00"}});
            setSafeWriteFaultForTesting({});
            QFAIL("the write did not fail");
        } catch (const Error& e) {
            setSafeWriteFaultForTesting({});
            QCOMPARE(e.message(), unwritableSettingsText(iniPath));
        }
        QCOMPARE(test::readFile(iniPath), before);
        // Hidden is included so a dot-named temporary file would be listed too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"kerio.ini"}); // no temporary file left

        // All keys of one call arrive together.
        WriteIniStrings(iniPath, "setup", {{"EndHttpOffset", "600"}, {"EndTimeHttp", "18/Apr/2006:12:00:00"}});
        QCOMPARE(ReadIniString(iniPath, "setup", "EndHttpOffset"), QStringLiteral("600"));
        QCOMPARE(ReadIniString(iniPath, "setup", "EndTimeHttp"), QStringLiteral("18/Apr/2006:12:00:00"));
        QCOMPARE(ReadIniString(iniPath, "setup", "StartDate"), QStringLiteral("01.01.2003"));
    }

    void deviceWriteFailureIsReported()
    {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        // Writes to /dev/full fail with ENOSPC, and writeFileSafely reports the system text for
        // it.
        QCOMPARE(writeFileSafely("/dev/full", QByteArray(100000, 'x')), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }

    void databaseFileFollowsTheSettingsFile_data()
    {
        QTest::addColumn<QString>("value");    // null: no key
        QTest::addColumn<QString>("expected"); // "<ini>/" and "<cwd>/" stand for the folders
        // No key and a blank key both fall back to zedezi.mdb in the current folder.
        QTest::newRow("no key") << QString() << "<cwd>/zedezi.mdb";
        QTest::newRow("blank key") << " "
                                   << "<cwd>/zedezi.mdb";
        // A relative value resolves against the settings file's folder, not the current one.
        QTest::newRow("relative to the settings file") << "data/logs.mdb"
                                                       << "<ini>/data/logs.mdb";
        QTest::newRow("absolute") << "/srv/zarvum/zedezi.mdb"
                                  << "/srv/zarvum/zedezi.mdb";
        // An absolute path and a server URL are returned unchanged.
        QTest::newRow("server address") << "postgresql://db/zarvum"
                                        << "postgresql://db/zarvum";
    }
    void databaseFileFollowsTheSettingsFile()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString iniPath = dir.filePath("kerio.ini");
        // A null value writes nothing, so the settings file does not exist at all.
        if (!value.isNull())
            WriteIniString(iniPath, "setup", "Database", value);
        // Placeholders become absolute folders so the comparison is exact.
        expected.replace("<ini>", QFileInfo(dir.path()).absoluteFilePath()).replace("<cwd>", QDir::currentPath());
        QCOMPARE(databaseLocation(iniPath), expected);
    }

    void registryIsEmptyWithoutOne_data()
    {
        QTest::addColumn<QString>("root");
        QTest::newRow("local machine") << QStringLiteral("HKEY_LOCAL_MACHINE");
        // The root name is matched with its case; the lower-case form counts as unknown and reads
        // empty.
        QTest::newRow("unknown root") << QStringLiteral("hkey_local_machine");
    }
    void registryIsEmptyWithoutOne()
    {
#ifdef Q_OS_WIN
        QSKIP("reads the real registry on Windows");
#endif
        QFETCH(QString, root);
        // Off Windows every read returns an empty string.
        QCOMPARE(ReadRegistryString(root, "SOFTWARE\\Kerio\\WinRoute", "InstallPath"), QString());
    }
};

QTEST_APPLESS_MAIN(TstIniFile)
#include "tst_IniFile.moc"
