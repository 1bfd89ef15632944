// Import speed: bench_import [--lines N] [--keep DIR]
//
// Writes a synthetic WinRoute HTTP log of N lines (1,000,000 by default),
// imports it into a fresh database through runImport, and, on the same file in
// the same run, through a bare reference loader (sqlite3 C API, one prepared
// insert, one transaction, the same columns, no checks). Prints lines per
// second of both, their ratio and the memory of the process during the import;
// then the lines per second of a mail log of N messages through runImport, in
// each of its two forms.
#include "BenchOptions.h"
#include "LogGenerator.h"
#include "ProcessFigures.h"

#include "import/LogImport.h"
#include "settings/Settings.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

using namespace zarvum;
using namespace zarvum::bench;

namespace {

// The reference: what a loader that trusts its input does at the least. It
// finds the fields by their delimiters without checking anything and inserts
// the same eight columns with one prepared statement in one transaction.
qint64 bareLoad(sqlite3* db, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO http (datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes) VALUES "
                           "(?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qsizetype have = 0;
    qint64 rows = 0;
    char datka[11] = "dd.mm.yyyy";
    for (;;) {
        const qint64 got = file.read(buffer.data() + have, buffer.size() - have);
        if (got <= 0)
            break;
        have += got;
        const char* p = buffer.constData();
        const char* end = p + have;
        for (;;) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!nl)
                break;
            const char* sp1 = static_cast<const char*>(std::memchr(p, ' ', size_t(nl - p)));
            const char* open = static_cast<const char*>(std::memchr(p, '[', size_t(nl - p)));
            const char* q1 = static_cast<const char*>(std::memchr(open, '"', size_t(nl - open)));
            const char* urlBegin = static_cast<const char*>(std::memchr(q1, ' ', size_t(nl - q1))) + 1;
            const char* q2 = static_cast<const char*>(std::memchr(urlBegin, '"', size_t(nl - urlBegin)));
            const char* urlEnd = q2;
            while (urlEnd > urlBegin && urlEnd[-1] != ' ')
                --urlEnd;
            --urlEnd;
            const char* hostEnd = static_cast<const char*>(
                std::memchr(urlBegin + 8, '/', size_t(urlEnd - urlBegin - 8 > 0 ? urlEnd - urlBegin - 8 : 0)));
            if (!hostEnd)
                hostEnd = urlEnd;
            const char* sizeBegin = q2 + 6;
            qint64 size = 0;
            for (const char* s = sizeBegin; *s >= '0' && *s <= '9'; ++s)
                size = size * 10 + (*s - '0');
            const char* d = open + 1;
            std::memcpy(datka, d, 2);
            const int month = int((std::strstr(months, QByteArray(d + 3, 3).constData()) - months) / 3 + 1);
            datka[3] = char('0' + month / 10);
            datka[4] = char('0' + month % 10);
            std::memcpy(datka + 6, d + 7, 4);
            const qint64 stamp = QDate(std::atoi(datka + 6), month, (d[0] - '0') * 10 + d[1] - '0')
                                     .startOfDay(Qt::UTC)
                                     .toSecsSinceEpoch();
            sqlite3_bind_text(st, 1, d, 20, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, datka, 10, SQLITE_STATIC);
            sqlite3_bind_int64(st, 3, stamp);
            sqlite3_bind_text(st, 4, p, int(sp1 - p), SQLITE_STATIC);
            sqlite3_bind_text(st, 5, sp1 + 3, int(open - 1 - (sp1 + 3)), SQLITE_STATIC);
            sqlite3_bind_text(st, 6, urlBegin, int(urlEnd - urlBegin), SQLITE_STATIC);
            sqlite3_bind_text(st, 7, urlBegin, int(hostEnd - urlBegin), SQLITE_STATIC);
            sqlite3_bind_int64(st, 8, size);
            if (sqlite3_step(st) != SQLITE_DONE)
                qFatal("%s", sqlite3_errmsg(db));
            sqlite3_reset(st);
            ++rows;
            p = nl + 1;
        }
        have = end - p;
        std::memmove(buffer.data(), p, size_t(have));
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<BenchOptions> given = benchOptions(app.arguments(), "bench_import [--lines N] [--keep DIR]");
    if (!given)
        return 2;
    const qint64 lines = given->lines;
    const QString keep = given->keep;
    QTemporaryDir tmp;
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(dir);
    const QString logPath = dir + "/bench-http.log";
    if (!writeGeneratedLog<WebLogGenerator>(logPath, lines, {}))
        qFatal("cannot write %s", qPrintable(logPath));
    const qint64 fileBytes = QFileInfo(logPath).size();
    std::printf("log: %lld lines, %.1f MB\n", static_cast<long long>(lines), double(fileBytes) / 1048576.0);

    // The reference loader, on a database made by the program itself so that
    // both write into the same schema (and the same indexes, if any), through
    // a plain connection of its own: the program's handle is not for outside
    // store/.
    double bareRate = 0;
    {
        const QString dbPath = dir + "/bare.mdb";
        QFile::remove(dbPath);
        Database(dbPath).ensureOpen();
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open %s", qPrintable(dbPath));
        QElapsedTimer timer;
        timer.start();
        const qint64 rows = bareLoad(handle, logPath);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        sqlite3_close(handle);
        bareRate = double(rows) / seconds;
        std::printf("bare loader: %lld rows in %.2f s = %.0f lines/s\n", static_cast<long long>(rows), seconds,
                    bareRate);
    }

    const QString iniPath = dir + "/kerio.ini";
    QFile::remove(iniPath);
    const QString dbPath = dir + "/zedezi.mdb";
    QFile::remove(dbPath);
    Database db(dbPath);
    db.ensureOpen();
    ImportOptions options;
    options.kind = LogKind::Web;
    options.path = logPath;
    options.resume = false;
    const qint64 rssBefore = procStatusKb("VmRSS:");
    qint64 rssMax = rssBefore;
    QList<qint64> rssAtQuarter;
    int quarter = 1;
    QElapsedTimer timer;
    timer.start();
    Settings settings(iniPath);
    options.storeResumeState = [&settings](const ResumeState& state) { settings.setResumeState(LogKind::Web, state); };
    const ImportSummary summary = runImport(db, options, [&](qint64 done, qint64 total) {
        const qint64 rss = procStatusKb("VmRSS:");
        rssMax = qMax(rssMax, rss);
        while (quarter <= 4 && done * 4 >= total * quarter) {
            rssAtQuarter.append(rss);
            ++quarter;
        }
    });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double rate = double(summary.linesRead) / seconds;
    std::printf("runImport: %lld lines (%lld stored, %lld skipped) in %.2f s = %.0f lines/s\n",
                static_cast<long long>(summary.linesRead), static_cast<long long>(summary.stored),
                static_cast<long long>(summary.skipped), seconds, rate);
    std::printf("ratio runImport / bare loader: %.2f\n", rate / bareRate);
    QStringList quarters;
    for (qint64 kb : rssAtQuarter)
        quarters.append(QString::number(double(kb) / 1024.0, 'f', 1));
    std::printf("memory: RSS before import %.1f MB, at 25/50/75/100%% of the file %s MB, max during import %.1f MB, "
                "peak of the process %.1f MB\n",
                double(rssBefore) / 1024.0, qPrintable(quarters.join('/')), double(rssMax) / 1024.0,
                double(procStatusKb("VmHWM:")) / 1024.0);

    // The mail log through the same engine, the same messages in each of its
    // two forms, each form into a fresh database, best of two alternating
    // rounds (no bare loader).
    const MailForm forms[] = {MailForm::Positional, MailForm::Reception};
    const char* const formNames[] = {"first form (SMTP:/POP3:)", "later form (Recv:/Sent:)"};
    double bestRate[2] = {0, 0};
    double bestRowRate[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        for (int f = 0; f < 2; ++f) {
            GeneratorOptions mailOptions;
            mailOptions.mailForm = forms[f];
            const QString mailPath = dir + "/bench-mail.log";
            if (!writeGeneratedLog<MailLogGenerator>(mailPath, lines, mailOptions))
                qFatal("cannot write %s", qPrintable(mailPath));
            const QString mailDbPath = dir + "/bench-mail.mdb";
            QFile::remove(mailDbPath);
            QFile::remove(iniPath);
            Database mailDb(mailDbPath);
            mailDb.ensureOpen();
            options.kind = LogKind::Mail;
            options.path = mailPath;
            timer.restart();
            Settings settings(iniPath);
            options.storeResumeState = [&settings](const ResumeState& state) {
                settings.setResumeState(LogKind::Mail, state);
            };
            const ImportSummary mail = runImport(mailDb, options);
            const double mailSeconds = double(timer.nsecsElapsed()) / 1e9;
            const double mailRate = double(mail.linesRead) / mailSeconds;
            const qint64 rows = mail.stored + mail.extraRows;
            bestRate[f] = qMax(bestRate[f], mailRate);
            bestRowRate[f] = qMax(bestRowRate[f], double(rows) / mailSeconds);
            std::printf("runImport, mail log, %s: %lld messages, %lld lines (%lld rows stored, %lld lines passed over) "
                        "in %.2f s = %.0f lines/s, %.0f rows/s\n",
                        formNames[f], static_cast<long long>(lines), static_cast<long long>(mail.linesRead),
                        static_cast<long long>(rows),
                        static_cast<long long>(mail.passedOverDelivery + mail.passedOverServices +
                                               mail.passedOverNoAddress + mail.passedOverOther),
                        mailSeconds, mailRate, double(rows) / mailSeconds);
        }
    }
    std::printf("mail, later form / first form (best of two): %.2f of the lines per second, %.2f of the rows (messages "
                "and recipients) per second\n",
                bestRate[1] / bestRate[0], bestRowRate[1] / bestRowRate[0]);
    return 0;
}
