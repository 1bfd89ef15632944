/*
 * Implements the zarvum-cli front end. run() splits the arguments into positional words and named
 * options, then hands them to the import, report, page or export command. Each command finds its
 * settings file and database, creating the default home folders when those are used. It builds its
 * work from the settings plus command-line overrides and writes the result to standard output or
 * to a file. A UsageError ends the run with the message, the usage text and code 2; an Error ends
 * it with code 1. While an import runs, signal handlers set a flag that the import polls, so it
 * stops and rolls back.
 */
#include "cli/CliCommands.h"

#include "common/Error.h"
#include "common/Numbers.h"
#include "common/SafeFile.h"
#include "export/ReportExport.h"
#include "import/LogImport.h"
#include "reports/Charts.h"
#include "reports/DetailPage.h"
#include "reports/Link.h"
#include "reports/Reports.h"
#include "reports/SettingsRequest.h"
#include "settings/DatabaseLocation.h"
#include "settings/ProgramFiles.h"
#include "settings/Settings.h"
#include "store/Database.h"
#include "viewer/PageFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace zarvum::cli {

namespace {

// How long a report waits while an import holds an SQLite file.
constexpr int kReportLockWaitMs = 120000;

// Printed after every usage error and at the start of --help; the bytes are UTF-8 and are turned
// into text with QString::fromUtf8 where written.
const char* const kUsage =
    "Использование:\n"
    "  zarvum-cli import http|mail FILE [--resume|--no-resume [--again]] [--method offset|time]\n"
    "  zarvum-cli report web|mail --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ [--users a,b,...]\n"
    "                             [--sections 0,1,2,3] [--charts|--no-charts] [--out FILE]\n"
    "  zarvum-cli page web|mail HREF --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ [--out FILE]\n"
    "  zarvum-cli export web|mail --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ --out DIR [--users a,b,...]\n"
    "                             [--sections 0,1,2,3] [--charts|--no-charts] [--depth N]\n"
    "\n"
    "Общие параметры:\n"
    "  --db PATH    другая база данных: файл SQLite или сервер PostgreSQL\n"
    "               postgresql://пользователь@сервер:порт/база (пароль из ~/.pgpass\n"
    "               или PGPASSWORD; по умолчанию — см. «Файлы» ниже)\n"
    "  --ini PATH   другой файл настроек (по умолчанию — см. «Файлы» ниже)\n"
    "  --help       эта справка\n"
    "\n"
    "import загружает лог так же, как кнопка «Загрузить»: --resume (по умолчанию)\n"
    "отвечает «Да» на вопрос о докачке, --no-resume — «Нет»; способ докачки берётся\n"
    "из файла настроек, --method offset|time его заменяет. Файл, который уже есть\n"
    "в базе, --no-resume загружает ещё раз только вместе с --again.\n"
    "report печатает сводный отчёт, как кнопка «Сформировать»; page — страницу,\n"
    "которую открывает ссылка HREF отчёта (например 5user1). Цены, список\n"
    "нетарифицируемых сайтов и отмеченные разделы берутся из файла настроек.\n"
    "export сохраняет сводный отчёт в DIR/index.html и все страницы, на которые\n"
    "ведут его ссылки, до --depth уровней (по умолчанию все), со ссылками на файлы;\n"
    "папка DIR заменяется целиком (она должна быть новой, пустой или прежним отчётом).\n"
    "--charts добавляет над таблицами сводного отчёта графики (файлы SVG рядом со\n"
    "страницей; без --out — внутри страницы), --no-charts их убирает; по умолчанию —\n"
    "как отмечено в окне.\n";

// A wrong command line: the message and exit code 2.
struct UsageError {
    // Shown after "zarvum-cli: ", with the whole usage text printed below it by run.
    QString message;
};

// One buffered stream for standard output, made on first use and shared by every command; writers
// flush it themselves once their text is complete.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Shares stderr with the direct fprintf progress lines, so each write through it is flushed at
// once to keep the two in order.
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// The words that do not start with "--" in their order (the command first), and the named options;
// a repeated option keeps its last value because QMap::insert replaces it.
struct Options {
    QStringList positional;
    QMap<QString, QString> values; // option name -> value ("" for a flag)
};

// Accepts "--name=value" and "--name value" for options with values; anything else starting with
// "--" is refused. A lone "-x" is a positional word. Example: "--out=a.html" gives name "--out"
// and value "a.html".
Options parseOptions(const QStringList& args)
{
    static const QStringList withValue = {"--db",    "--ini",      "--method", "--from", "--to",
                                          "--users", "--sections", "--out",    "--depth"};
    static const QStringList flags = {"--resume", "--no-resume", "--again", "--help", "--charts", "--no-charts"};
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            QString name = a;
            QString value;
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq > 0) {
                name = a.left(eq);
                value = a.mid(eq + 1);
            }
            // A flag given as "--again=" or "--again=x" is refused, even with an empty value.
            if (flags.contains(name)) {
                if (eq > 0)
                    throw UsageError{QStringLiteral("параметр %1 не принимает значения").arg(name)};
                o.values.insert(name, QString());
            } else if (withValue.contains(name)) {
                if (eq < 0) {
                    // The option is the last argument, so there is nothing left to take as its
                    // value.
                    if (i + 1 >= args.size())
                        throw UsageError{QStringLiteral("после %1 нужно значение").arg(name)};
                    // The next argument is taken whatever it looks like: "--out --help" writes to
                    // a file named "--help" and sets no help flag.
                    value = args[++i];
                }
                o.values.insert(name, value);
            } else {
                throw UsageError{QStringLiteral("неизвестный параметр %1").arg(a)};
            }
        } else {
            o.positional << a;
        }
    }
    return o;
}

// Locations derived from the executable's folder; each helper asks afresh instead of keeping them.
ProgramFiles defaultFiles()
{
    return locateProgramFiles(QCoreApplication::applicationDirPath());
}

// The settings file of this run; the folder of the default one in the home
// folder is created on first use.
QString iniPath(const Options& o)
{
    // A settings file named on the command line is used as given, with no folder created for it.
    if (o.values.contains("--ini"))
        return o.values.value("--ini");
    const ProgramFiles files = defaultFiles();
    // Only the default layout in the home folder gets its folder made; in other layouts the file
    // sits beside the program.
    if (files.inHomeFolder)
        createProgramFolder(files.settingsFile);
    return files.settingsFile;
}

// --db wins. Otherwise the settings file may name another database, and calling iniPath here can
// itself create the settings folder. The default database folder is created only when the default
// file is the one chosen, never for a database named in the settings.
QString dbPath(const Options& o)
{
    if (o.values.contains("--db"))
        return o.values.value("--db");
    const ProgramFiles files = defaultFiles();
    const QString database = databaseLocation(iniPath(o), files.databaseFile);
    if (files.inHomeFolder && database == files.databaseFile)
        createProgramFolder(files.databaseFile);
    return database;
}

// Readies the database a report reads, once the command line is known to be
// right. An SQLite file that is not there is refused: it would be created
// empty and give an empty page, as if no log had been loaded (a mistyped
// --db, a cron job started in another folder). An import holds the file
// until it commits; a report run by cron waits for it, as long as an import
// waits for another, instead of failing after a few seconds.
void prepareReportDatabase(Database& db)
{
    // Servers skip this check; only an SQLite path must already exist.
    if (!db.isServer() && !QFileInfo::exists(db.filePath()))
        throw Error(QStringLiteral("Файла базы данных «%1» нет: отчёт не построен. Загрузите в неё лог командой "
                                   "import или укажите другую базу в --db.")
                        .arg(QDir::toNativeSeparators(QFileInfo(db.filePath()).absoluteFilePath())));
    // Set only after the existence check, so a missing file fails at once instead of waiting.
    db.setLockWait(kReportLockWaitMs);
}

// The usage and the files this command line would use.
QString helpText(const Options& o)
{
    // Unlike iniPath and dbPath, this creates no folder: asking for help leaves the disk as it
    // was.
    const ProgramFiles files = defaultFiles();
    const QString ini = o.values.value("--ini", files.settingsFile);
    const QString database = o.values.value("--db", databaseLocation(ini, files.databaseFile));
    // A path containing "://" is a server address and is shown as given; file paths are made
    // absolute, cleaned and shown with the platform's separators.
    const auto shown = [](const QString& path) {
        if (path.contains(QStringLiteral("://")))
            return path;
        return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    };
    return QString::fromUtf8(kUsage) +
           QStringLiteral("\nФайлы:\n"
                          "  настройки:    %1\n"
                          "  база данных:  %2\n"
                          "Установленная программа хранит их в домашней папке (~/.config/zarvum и\n"
                          "~/.local/share/zarvum), запущенная из папки сборки или переносной папки —\n"
                          "kerio.ini рядом с собой, а базу в текущей папке. Ключ Database раздела\n"
                          "setup файла настроек называет другую базу данных.\n")
               .arg(shown(ini), shown(database));
}

// The word for the web log differs by command: import takes "http", report, page and export take
// "web", and all of them take "mail". So "import web" is refused.
LogKind logKind(const QString& word, const QString& webWord)
{
    if (word == webWord)
        return LogKind::Web;
    if (word == QLatin1String("mail"))
        return LogKind::Mail;
    throw UsageError{QStringLiteral("неизвестный тип лога «%1»: нужно %2 или mail").arg(word, webWord)};
}

// The strict two-digit form is tried first, then the form with a one-digit day or month;
// surrounding spaces are trimmed first.
QDate parseDate(const Options& o, const QString& name)
{
    if (!o.values.contains(name))
        throw UsageError{QStringLiteral("не задан параметр %1 ДД.ММ.ГГГГ").arg(name)};
    const QString text = o.values.value(name).trimmed();
    QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    if (!d.isValid())
        throw UsageError{QStringLiteral("неверная дата «%1» в %2: нужна дата вида ДД.ММ.ГГГГ").arg(text, name)};
    return d;
}

// Without --out, the text goes to standard output. With it, writeFileSafely returns an empty text
// on success or the reason of failure, which becomes an Error with exit code 1. The UTF-8 bytes
// are used only in the file branch.
void writeResult(const Options& o, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (!o.values.contains("--out")) {
        out() << text;
        out().flush();
        return;
    }
    const QString path = o.values.value("--out");
    const QString failure = writeFileSafely(path, bytes);
    if (!failure.isEmpty())
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2. Прежний файл не изменён.").arg(path, failure));
}

// The signal that asked a running import to stop (0: none). Set by the
// handler, read between blocks of lines.
volatile std::sig_atomic_t g_stopSignal = 0;

// Only records which signal came; the stopping itself happens in the import loop, which reads
// g_stopSignal through stopRequested.
void askImportToStop(int signal)
{
    g_stopSignal = signal;
}

// While an import runs, Ctrl+C and a plain kill stop it between two blocks of
// lines and roll it back, instead of leaving an open transaction to the
// database engine. The handlers are set once: a second signal ends the
// process at once (the transaction is still never committed half).
class StopOnSignals {
public:
    // SA_RESETHAND puts back the default action once the handler has run, so a second signal of
    // the same kind ends the process. The empty mask blocks no extra signals during the handler.
    // The actions in place before are saved for the destructor.
    StopOnSignals()
    {
        struct sigaction action {};
        action.sa_handler = &askImportToStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        for (int i = 0; i < 2; ++i)
            ::sigaction(kSignals[i], &action, &m_previous[i]);
    }
    // Puts back the actions saved by the constructor, including one that SA_RESETHAND already
    // reset, so code after the import sees the earlier behaviour.
    ~StopOnSignals()
    {
        for (int i = 0; i < 2; ++i)
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    // Indexes match m_previous: slot 0 is SIGINT, slot 1 is SIGTERM.
    static constexpr int kSignals[2] = {SIGINT, SIGTERM};
    struct sigaction m_previous[2]{};
};

// Command-line checks come first. The settings file (and possibly its folder) is touched next, and
// the log file is checked before the database is opened.
int runImport(const Options& o)
{
    if (o.positional.size() != 3)
        throw UsageError{QStringLiteral("нужно: import http|mail FILE")};
    ImportOptions opt;
    opt.kind = logKind(o.positional[1], QStringLiteral("http"));
    opt.path = o.positional[2];
    if (o.values.contains("--resume") && o.values.contains("--no-resume"))
        throw UsageError{QStringLiteral("--resume и --no-resume исключают друг друга")};
    // Resuming is the default; only --no-resume turns it off.
    opt.resume = !o.values.contains("--no-resume");
    if (o.values.contains("--again") && opt.resume)
        throw UsageError{QStringLiteral("--again действует только вместе с --no-resume")};
    const QString ini = iniPath(o);
    if (o.values.contains("--method")) {
        const QString m = o.values.value("--method");
        if (m == QLatin1String("offset"))
            opt.method = ResumeMethod::Offset;
        else if (m == QLatin1String("time"))
            opt.method = ResumeMethod::Time;
        else
            throw UsageError{QStringLiteral("неизвестный способ докачки «%1»: нужно offset или time").arg(m)};
    } else {
        opt.method = Settings(ini).resumeMethod();
    }

    checkLogFile(opt.path);
    Database db(dbPath(o));
    // Without resume, a file found in the database is refused unless --again is given. Otherwise
    // opt.again is set whether or not an earlier import was found.
    if (!opt.resume) {
        const PreviousImport previous = previousImport(db, opt.kind, opt.path);
        if (previous.found && !o.values.contains("--again"))
            throw Error(alreadyLoadedText(previous) +
                        QStringLiteral(" Чтобы сохранить все его строки ещё раз, добавьте --again."));
        opt.again = true;
    }
    if (qEnvironmentVariableIsSet("ZARVUM_TEST_KILL_AFTER_COMMIT")) {
        // A test seam: the process dies between the commit and the settings
        // write, as a power cut would kill it.
        opt.afterCommit = [] { ::kill(::getpid(), SIGKILL); };
    }
    // Progress is shown only when stderr is a terminal, so a redirected log collects no
    // carriage-return lines.
    const bool terminal = isatty(fileno(stderr));
    int lastPercent = -1;
    ImportProgress progress;
    if (terminal) {
        // An integer percent is printed only when it changes. Example: done 512 of total 2048
        // gives 25; a total of 0 gives 100.
        progress = [&lastPercent](qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                std::fprintf(stderr, "\rЗагрузка: %3d%%", percent);
                std::fflush(stderr);
            }
        };
    }
    // The resume state is read from and written back through this one Settings object, which the
    // callback holds by reference and which lives until the function returns, after the import.
    Settings settings(ini);
    opt.stored = settings.resumeState(opt.kind);
    opt.storeResumeState = [&settings, kind = opt.kind](const ResumeState& state) {
        settings.setResumeState(kind, state);
    };
    ImportSummary s;
    {
        // Cleared before the handlers go in, so a signal from an earlier run in the same process
        // cannot stop this one.
        g_stopSignal = 0;
        // The handlers exist only for this block and are restored on leaving it, also when
        // ImportStopped or another exception passes through.
        const StopOnSignals stopOnSignals;
        opt.stopRequested = [] { return g_stopSignal != 0; };
        try {
            s = zarvum::runImport(db, opt, progress);
        } catch (const ImportStopped& e) {
            // Ends the unfinished progress line before the message.
            if (terminal)
                std::fprintf(stderr, "\n");
            err() << QStringLiteral("zarvum-cli: %1\n").arg(e.message());
            err().flush();
            // As a program ended by the signal reports it to the shell.
            return 128 + int(g_stopSignal);
        }
    }
    if (terminal) {
        // Returns to the start of the progress line, so text printed next on the same terminal is
        // written over it.
        std::fprintf(stderr, "\r");
        std::fflush(stderr);
    }
    // Only the first skipped line numbers are kept; ", …" is added when more lines were skipped.
    // Example: 7 skipped with 5 listed gives "1, 2, 3, 4, 5, …".
    if (!s.firstSkippedLines.isEmpty()) {
        QStringList numbers;
        for (qint64 n : s.firstSkippedLines)
            numbers << QString::number(n);
        err() << QStringLiteral("Пропущены строки: %1%2\n")
                     .arg(numbers.join(QStringLiteral(", ")),
                          s.skipped > s.firstSkippedLines.size() ? QStringLiteral(", …") : QString());
        err().flush();
    }
    if (const QString renamed = zarvum::renamedLogText(s); !renamed.isEmpty())
        out() << renamed << '\n';
    out() << QStringLiteral("Загружено строк: %1; пропущено: %2; последняя запись: %3\n")
                 .arg(groupedNumber(s.stored))
                 .arg(groupedNumber(s.skipped))
                 .arg(s.endTime);
    if (const QString details = zarvum::importDetailsText(s); !details.isEmpty())
        out() << details << '\n';
    out().flush();
    // The summary is printed first because the lines are already stored; only the settings write
    // failed, and that alone gives code 1.
    if (!s.settingsError.isEmpty()) {
        err() << QStringLiteral("zarvum-cli: %1\n").arg(s.settingsError);
        err().flush();
        return 1;
    }
    return 0;
}

// The request of the settings file for the period of --from and --to. Dates
// in the wrong order are a wrong command line, refused before the user list
// is read and before an export touches its folder.
ReportRequest periodRequest(const Options& o, LogKind kind)
{
    // The date checks run --from first, then --to, and an error from checkPeriod is turned into a
    // UsageError so it exits with code 2 and the usage.
    ReportRequest r = requestFromSettings(Settings(iniPath(o)), kind, parseDate(o, "--from"), parseDate(o, "--to"));
    try {
        checkPeriod(r.start, r.end);
    } catch (const Error& e) {
        throw UsageError{e.message()};
    }
    return r;
}

// The summary request of report and export: settings, period, sections and
// users from the command line where given.
ReportRequest summaryRequest(const Options& o, Database& db, LogKind kind)
{
    // All command-line checks finish before prepareReportDatabase, and the database is checked
    // before the user list is read from it.
    ReportRequest r = periodRequest(o, kind);
    if (o.values.contains("--sections")) {
        // --sections replaces the settings' choice instead of adding to it: "--sections 0,2"
        // leaves 1 and 3 off, and "--sections ," selects none.
        r.sections = {};
        const QString list = o.values.value("--sections");
        for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = item.trimmed().toInt(&ok);
            // Numbers match the settings keys 0 to 3 of the report sections; spaces around an item
            // are allowed.
            if (!ok || n < 0 || n > 3)
                throw UsageError{QStringLiteral("неизвестный раздел «%1»: разделы нумеруются от 0 до 3").arg(item)};
            r.sections[size_t(n)] = true;
        }
    }
    if (o.values.contains("--charts") && o.values.contains("--no-charts"))
        throw UsageError{QStringLiteral("--charts и --no-charts исключают друг друга")};
    // --charts turns charts on, --no-charts turns them off, and with neither the setting is kept.
    r.charts = o.values.contains("--charts") || (r.charts && !o.values.contains("--no-charts"));
    prepareReportDatabase(db);
    // Users from --users are used as given, with empty items dropped; otherwise they are read from
    // the database for the period.
    if (o.values.contains("--users"))
        r.users = o.values.value("--users").split(QLatin1Char(','), Qt::SkipEmptyParts);
    else
        r.users = selectionUsers(db, kind, r.start, r.end);
    return r;
}

int runReport(const Options& o)
{
    if (o.positional.size() != 2)
        throw UsageError{QStringLiteral("нужно: report web|mail --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ")};
    const LogKind kind = logKind(o.positional[1], QStringLiteral("web"));
    Database db(dbPath(o));
    const ReportRequest r = summaryRequest(o, db, kind);
    const QString page = framePage(buildSummaryBody(db, r));
    // A page printed to the standard output has no folder for images beside
    // it: it carries them inside.
    if (r.charts && !o.values.contains("--out")) {
        writeResult(o, withChartsInside(page, summaryCharts(db, r), r.locale));
        return 0;
    }
    writeResult(o, page);
    // The images the page refers to go beside the page file.
    if (r.charts) {
        // The SVG files go into the folder of the --out file under each chart's fileName, each
        // written with writeFileSafely; the first failure stops the run with an Error.
        const QDir beside = QFileInfo(o.values.value("--out")).absoluteDir();
        for (const Chart& chart : summaryCharts(db, r)) {
            const QString path = beside.filePath(chart.fileName);
            const QByteArray svg = chartSvg(chart, r.locale).toUtf8();
            const QString failure = writeFileSafely(path, svg);
            if (!failure.isEmpty())
                throw Error(
                    QStringLiteral("Не удалось записать файл «%1»: %2. Прежний файл не изменён.").arg(path, failure));
        }
    }
    return 0;
}

int runExport(const Options& o)
{
    if (o.positional.size() != 2)
        throw UsageError{QStringLiteral("нужно: export web|mail --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ --out DIR")};
    const LogKind kind = logKind(o.positional[1], QStringLiteral("web"));
    // An --out that is empty or only spaces is refused before the database is opened.
    if (!o.values.contains("--out") || o.values.value("--out").trimmed().isEmpty())
        throw UsageError{QStringLiteral("не задан параметр --out DIR: папка для отчёта")};
    ExportOptions options;
    if (o.values.contains("--depth")) {
        bool ok = false;
        options.depth = o.values.value("--depth").trimmed().toInt(&ok);
        // Depth 0 is accepted; a negative or non-numeric depth is a usage error.
        if (!ok || options.depth < 0)
            throw UsageError{
                QStringLiteral("неверная глубина «%1»: нужно целое число от 0").arg(o.values.value("--depth"))};
    }
    options.folder = o.values.value("--out");
    Database db(dbPath(o));
    options.request = summaryRequest(o, db, kind);

    const bool terminal = isatty(fileno(stderr));
    ExportProgress progress;
    if (terminal) {
        // Prints the counts of written and known pages over one line, with a newline added once
        // the export ends.
        progress = [](int written, int known) {
            std::fprintf(stderr, "\rЭкспорт: %d из %d страниц", written, known);
            std::fflush(stderr);
            return true;
        };
    }
    const ExportResult result = exportReport(db, options, progress);
    if (terminal) {
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
    out() << QStringLiteral("Записано страниц: %1 в папку «%2»\n").arg(groupedNumber(result.pages)).arg(options.folder);
    out().flush();
    return 0;
}

// The link and its log kind are checked before the settings and database are used, so a wrong HREF
// fails as a usage error without touching them.
int runPage(const Options& o)
{
    if (o.positional.size() != 3)
        throw UsageError{QStringLiteral("нужно: page web|mail HREF --from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ")};
    const LogKind kind = logKind(o.positional[1], QStringLiteral("web"));
    const std::optional<Link> link = parseHref(o.positional[2]);
    const std::optional<DetailPage> page = link ? detailPageOf(link->code) : std::nullopt;
    if (!page)
        throw UsageError{
            QStringLiteral("неизвестный код ссылки в «%1»: известны %2 (почта) и %3 (web)")
                .arg(o.positional[2], linkCodesOf(LogKind::Mail).join(", "), linkCodesOf(LogKind::Web).join(", "))};
    // The message names the other report, the one the link belongs to.
    if (kind != logOf(*page))
        throw UsageError{
            QStringLiteral("ссылка «%1» относится к отчёту %2")
                .arg(o.positional[2], kind == LogKind::Web ? QStringLiteral("mail") : QStringLiteral("web"))};
    ReportRequest r = periodRequest(o, kind);
    // The charts sit on the summary only.
    r.charts = false;
    // Opened only after the period request succeeded.
    Database db(dbPath(o));
    prepareReportDatabase(db);
    writeResult(o, framePage(buildDetailBody(db, r, *link)));
    return 0;
}

} // namespace

// --help is checked before the command, so it prints help and returns 0 with any other words
// present, yet a parse error still comes first. Exit codes: 0 success, 1 Error, 2 wrong command
// line.
int run(const QStringList& arguments)
{
    try {
        const Options o = parseOptions(arguments);
        if (o.values.contains("--help")) {
            out() << helpText(o);
            out().flush();
            return 0;
        }
        if (o.positional.isEmpty())
            throw UsageError{QStringLiteral("не задана команда")};
        const QString command = o.positional.first();
        if (command == QLatin1String("import"))
            return runImport(o);
        if (command == QLatin1String("report"))
            return runReport(o);
        if (command == QLatin1String("page"))
            return runPage(o);
        if (command == QLatin1String("export"))
            return runExport(o);
        throw UsageError{QStringLiteral("неизвестная команда «%1»").arg(command)};
    } catch (const UsageError& e) {
        err() << QStringLiteral("zarvum-cli: %1\n\n").arg(e.message) << QString::fromUtf8(kUsage);
        err().flush();
        return 2;
    } catch (const Error& e) {
        err() << QStringLiteral("zarvum-cli: %1\n").arg(e.message());
        err().flush();
        return 1;
    }
}

} // namespace zarvum::cli
