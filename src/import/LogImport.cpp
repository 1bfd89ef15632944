#include "import/LogImport.h"

#include "common/DayStamp.h"
#include "common/Error.h"
#include "common/Numbers.h"
#include "common/TextCodec.h"
#include "import/WebLine.h"
#include "import/LineReader.h"
#include "import/MailLine.h"
#include "store/BulkInsert.h"
#include "store/Database.h"
#include "store/ImportLedger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace zarvum {

namespace {

constexpr int kSkippedLinesKept = 10;
constexpr qint64 kProgressStep = 64 * 1024;
constexpr qint64 kOldBlockSize = 128; // the unit of the old resume position

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Turns the text fields of one line into UTF-8 for the engine. Each field
// decides on its own: one that is valid UTF-8 (plain ASCII above all) is bound
// as it stands, any other is Windows-1251, as old servers wrote Cyrillic user
// names, and is converted. So a stray byte in an address never turns a UTF-8
// user name on the same line into mojibake.
class FieldEncoder {
public:
    void bind(BulkInsert& insert, int index, QByteArrayView field)
    {
        if (isAscii(field) || isValidUtf8(field)) {
            insert.bindText(index, field);
            return;
        }
        insert.bindTextCopy(index, decodeWindows1251(field).toUtf8());
    }
};

// The calendar columns of a row: Datka as dd.mm.yyyy and UDatka, kept from
// line to line because a log holds many lines of the same day.
class DayColumns {
public:
    void set(const LogDateTime& when)
    {
        if (when.day == m_day && when.month == m_month && when.year == m_year)
            return;
        m_day = when.day;
        m_month = when.month;
        m_year = when.year;
        const QByteArray text = QByteArray::number(100 + when.day).sliced(1) + '.' +
                                QByteArray::number(100 + when.month).sliced(1) + '.' +
                                QByteArray::number(when.year).rightJustified(4, '0');
        m_datka = text;
        m_udatka = dayStamp(when.date());
    }
    QByteArrayView datka() const { return m_datka; }
    qint64 udatka() const { return m_udatka; }

private:
    int m_day = 0, m_month = 0, m_year = 0;
    QByteArray m_datka;
    qint64 m_udatka = 0;
};

// What differs between the two logs: the table, the line grammar and the way a
// record becomes the values of a row.
class Grammar {
public:
    virtual ~Grammar() = default;
    virtual QString insertStatement() const = 0;
    virtual QString tableName() const = 0;
    virtual bool dateTime(QByteArrayView line, QByteArrayView& text, LogDateTime& when) const = 0;
    // Parses the line and, for a line to store, binds its values and gives its
    // date-time text and value.
    virtual LineVerdict parseAndBind(QByteArrayView line, BulkInsert& insert, QByteArrayView& text,
                                     LogDateTime& when) = 0;
    // After a stored row: binds the next row of the same line and says so, or
    // says there is none (one line of the mail log may name several recipients).
    virtual bool bindNextRow(BulkInsert&) { return false; }
    // Counts, by kind, the line that parseAndBind() just passed over; true
    // when it is a message line of this log all the same (a POP3 or SMTP line
    // without sender or recipient), so that a file of such lines is not taken
    // for another file. A file of nothing but delivery or service lines holds
    // no message and is not taken for a mail log.
    virtual bool countPassOver(ImportSummary&) const { return false; }
};

// The part both logs share: a line is parsed into its record and, when it is
// to be stored, gives its date-time and its calendar columns; the subclass
// binds the record's own fields.
template <typename Record, LineVerdict (*parseLine)(QByteArrayView, Record&)>
class RecordGrammar : public Grammar {
public:
    LineVerdict parseAndBind(QByteArrayView line, BulkInsert& insert, QByteArrayView& text, LogDateTime& when) final
    {
        const LineVerdict verdict = parseLine(line, m_record);
        if (verdict != LineVerdict::Store)
            return verdict;
        text = m_record.dateTime;
        when = m_record.when;
        m_days.set(m_record.when);
        bindRecord(insert);
        return verdict;
    }

protected:
    virtual void bindRecord(BulkInsert& insert) = 0;

    Record m_record;
    DayColumns m_days;
    FieldEncoder m_encoder;
};

class WebGrammar : public RecordGrammar<WebRecord, parseWebLine> {
public:
    QString insertStatement() const override
    {
        return QStringLiteral(
            "INSERT INTO http (datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes) VALUES (?,?,?,?,?,?,?,?)");
    }
    QString tableName() const override { return QStringLiteral("http"); }
    bool dateTime(QByteArrayView line, QByteArrayView& text, LogDateTime& when) const override
    {
        return webLineDateTime(line, text, when);
    }

protected:
    void bindRecord(BulkInsert& insert) override
    {
        insert.bindText(1, m_record.dateTime);
        insert.bindText(2, m_days.datka());
        insert.bindInt64(3, m_days.udatka());
        m_encoder.bind(insert, 4, m_record.client);
        m_encoder.bind(insert, 5, m_record.user);
        m_encoder.bind(insert, 6, m_record.url);
        m_encoder.bind(insert, 7, m_record.site);
        insert.bindInt64(8, m_record.size);
    }
};

class MailGrammar : public RecordGrammar<MailRecord, parseMailLine> {
public:
    QString insertStatement() const override
    {
        return QStringLiteral(
            "INSERT INTO mail (tip,datatimes,Datka,UDatka,FromMail,ToMail,SizeMail,IpComp) VALUES (?,?,?,?,?,?,?,?)");
    }
    QString tableName() const override { return QStringLiteral("mail"); }
    bool dateTime(QByteArrayView line, QByteArrayView& text, LogDateTime& when) const override
    {
        return mailLineDateTime(line, text, when);
    }

protected:
    void bindRecord(BulkInsert& insert) override
    {
        insert.bindInt64(1, m_record.direction);
        insert.bindText(2, m_record.dateTime);
        insert.bindText(3, m_days.datka());
        insert.bindInt64(4, m_days.udatka());
        m_encoder.bind(insert, 5, m_record.sender);
        m_encoder.bind(insert, 6, m_record.recipients.first());
        insert.bindInt64(7, m_record.size);
        m_encoder.bind(insert, 8, m_record.host);
        m_nextRecipient = 1;
    }

public:
    bool bindNextRow(BulkInsert& insert) override
    {
        if (m_nextRecipient >= m_record.recipients.size())
            return false;
        m_encoder.bind(insert, 6, m_record.recipients[m_nextRecipient++]);
        return true;
    }
    bool countPassOver(ImportSummary& summary) const override
    {
        switch (m_record.passOver) {
        case MailPassOver::Delivery:
            ++summary.passedOverDelivery;
            return false;
        case MailPassOver::OtherService:
            ++summary.passedOverServices;
            return false;
        case MailPassOver::NoAddress:
            ++summary.passedOverNoAddress;
            return true;
        case MailPassOver::OtherLine:
            ++summary.passedOverOther;
            return false;
        }
        return false;
    }

private:
    qsizetype m_nextRecipient = 0;
};

std::unique_ptr<Grammar> grammarFor(LogKind kind)
{
    if (kind == LogKind::Web)
        return std::make_unique<WebGrammar>();
    return std::make_unique<MailGrammar>();
}

// A whole number stored in the settings file; -1 when the text is none.
qint64 storedNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// Seconds since 1970 of a civil date and time (proleptic Gregorian), without
// any library call: it runs for every stored line.
qint64 civilSeconds(const LogDateTime& when)
{
    const qint64 y = when.month <= 2 ? when.year - 1 : when.year;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 mp = (when.month + 9) % 12;
    const qint64 doy = (153 * mp + 2) / 5 + when.day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const qint64 days = era * 146097 + doe - 719468;
    const qint64 hms = when.key % 1000000;
    return days * 86400 + (hms / 10000) * 3600 + (hms / 100 % 100) * 60 + hms % 100;
}

// The instant of a line: where the line gives its zone offset right after the
// date-time text (" +0300" in the HTTP log) it is the UTC instant, so the
// repeated hour at the end of summer time orders as it happened; otherwise the
// local time as written.
qint64 instantOf(QByteArrayView line, QByteArrayView text, const LogDateTime& when)
{
    qint64 seconds = civilSeconds(when);
    const char* after = text.data() + text.size();
    const char* end = line.data() + line.size();
    if (after >= line.data() && end - after >= 6 && after[0] == ' ' && (after[1] == '+' || after[1] == '-')) {
        int hhmm = 0;
        for (int i = 2; i < 6; ++i) {
            if (after[i] < '0' || after[i] > '9')
                return seconds;
            hhmm = hhmm * 10 + (after[i] - '0');
        }
        const qint64 offset = (hhmm / 100) * 3600 + (hhmm % 100) * 60;
        seconds += after[1] == '+' ? -offset : offset;
    }
    return seconds;
}

// Where the stored lines of a file stand in time: the latest instant, how
// many lines of the file carry it, and its date-time text.
struct TimeState {
    bool any = false;
    qint64 instant = 0;
    qint64 count = 0;
    std::array<char, 64> text{};
    qsizetype textLength = 0;

    void add(qint64 at, QByteArrayView dateTime)
    {
        if (any && at < instant)
            return;
        if (any && at == instant) {
            ++count;
            return;
        }
        any = true;
        instant = at;
        count = 1;
        textLength = qMin<qsizetype>(dateTime.size(), qsizetype(text.size()));
        std::memcpy(text.data(), dateTime.data(), size_t(textLength));
    }
    QString textString() const { return QString::fromLatin1(text.data(), textLength); }
    static TimeState of(const LedgerRecord& r)
    {
        TimeState s;
        s.any = !r.lastTime.isEmpty();
        s.instant = r.lastInstant;
        s.count = r.lastSecondCount;
        const QByteArray bytes = r.lastTime.toLatin1();
        s.textLength = qMin<qsizetype>(bytes.size(), qsizetype(s.text.size()));
        std::memcpy(s.text.data(), bytes.constData(), size_t(s.textLength));
        return s;
    }
};

// Which lines of a file an import stores.
struct ResumePlan {
    enum Kind {
        AllLines,
        AfterOffset,  // the lines that end after `offset`
        AfterInstant, // lines later than `instant`, and of the lines at `instant` those after the first `count`
    } kind = AllLines;
    qint64 offset = 0; // AfterInstant: lines that are not log lines count as skipped only after it
    qint64 instant = 0;
    qint64 count = 0;
};

ResumePlan planAfter(const LedgerRecord& r, ResumeMethod method)
{
    ResumePlan plan;
    plan.kind = method == ResumeMethod::Offset ? ResumePlan::AfterOffset : ResumePlan::AfterInstant;
    plan.offset = r.endOffset;
    plan.instant = r.lastInstant;
    plan.count = r.lastTime.isEmpty() ? 0 : r.lastSecondCount;
    if (plan.kind == ResumePlan::AfterInstant && r.lastTime.isEmpty()) {
        // Nothing of the file was ever stored: every line of it is new.
        plan.kind = ResumePlan::AllLines;
    }
    return plan;
}

// Thrown from the progress of a read when the caller asked to stop; the
// transaction of runImport is still open and is rolled back.
struct StopNow {};

void throwIfStopped(const ImportOptions& options)
{
    if (options.stopRequested && options.stopRequested())
        throw StopNow{};
}

// For the reads that report no progress of their own (a rotated log's tail,
// the count of a database filled before the ledger): they stop as well.
ImportProgress stopCheckOf(const ImportOptions& options)
{
    return [&options](qint64, qint64) { throwIfStopped(options); };
}

// Keeps a window painted without costing a call per line.
class ProgressReporter {
public:
    ProgressReporter(const ImportProgress& progress, qint64 total)
        : m_progress(progress)
        , m_total(total)
    {
    }
    void at(qint64 bytes)
    {
        if (!m_progress || bytes < m_next)
            return;
        m_next = bytes + kProgressStep;
        m_progress(bytes, m_total);
    }
    void done()
    {
        if (m_progress)
            m_progress(m_total, m_total);
    }

private:
    const ImportProgress& m_progress;
    qint64 m_total;
    qint64 m_next = 0;
};

// The outcome of reading one file.
struct FileRun {
    qint64 linesRead = 0;
    qint64 stored = 0;
    qint64 skipped = 0;
    QList<qint64> firstSkippedLines;
    qint64 startOffset = -1;   // where the first stored line starts
    qint64 endOffset = 0;      // after the last complete line
    qint64 unfinishedLine = 0; // the number of a last line left without its line end
    bool sawLogLine = false;   // any line of the file is a line of this log
    TimeState time;
    ImportSummary byKind; // only its rows of further recipients and lines passed over by kind
};

// Adds the rows of further recipients and the lines passed over by kind.
void addByKind(ImportSummary& to, const ImportSummary& from)
{
    to.extraRows += from.extraRows;
    to.passedOverDelivery += from.passedOverDelivery;
    to.passedOverServices += from.passedOverServices;
    to.passedOverNoAddress += from.passedOverNoAddress;
    to.passedOverOther += from.passedOverOther;
}

// Reads the lines of the file (up to stopAt, when that is not -1) and stores
// those the plan takes as new; countOnly binds and counts them without storing.
// A last line without its line end is left for the next import, as it may
// still be being written, unless the file is written no more (finished).
FileRun readFile(Grammar& grammar, BulkInsert& insert, const QString& path, const ResumePlan& plan, TimeState time,
                 const ImportProgress& progress, qint64 stopAt = -1, bool countOnly = false, bool finished = false)
{
    FileRun run;
    run.time = time;
    LineReader reader(path);
    ProgressReporter report(progress, reader.fileSize());
    LogLine line;
    QByteArrayView text;
    LogDateTime when;
    qint64 seenAtInstant = 0;
    qint64 previousEnd = 0;
    while (reader.next(line)) {
        if (stopAt >= 0 && (!line.finished || line.endOffset > stopAt))
            break;
        if (!line.finished && !finished) {
            run.unfinishedLine = run.linesRead + 1;
            break;
        }
        report.at(line.endOffset);
        ++run.linesRead;
        const qint64 lineStart = previousEnd;
        previousEnd = run.endOffset = line.endOffset;
        if (plan.kind == ResumePlan::AfterOffset && line.endOffset <= plan.offset)
            continue;
        // Lines dated before the stored instant were stored before: only their
        // date-time is read, which is much cheaper than the whole line.
        if (plan.kind == ResumePlan::AfterInstant && line.endOffset <= plan.offset &&
            grammar.dateTime(line.bytes, text, when) && instantOf(line.bytes, text, when) < plan.instant)
            continue;

        // A row's values are bound while the line is parsed; a line already
        // stored is simply not inserted.
        LineVerdict verdict = grammar.parseAndBind(line.bytes, insert, text, when);
        // A NUL byte is no text of a log, and a server refuses it in a text:
        // such a line would stop every import of the file.
        if (verdict == LineVerdict::Store && line.bytes.indexOf('\0') >= 0)
            verdict = LineVerdict::NotLogLine;
        switch (verdict) {
        case LineVerdict::Store: {
            run.sawLogLine = true;
            const qint64 instant = instantOf(line.bytes, text, when);
            bool isNew = true;
            if (plan.kind == ResumePlan::AfterInstant) {
                if (instant < plan.instant)
                    isNew = false;
                else if (instant == plan.instant)
                    isNew = ++seenAtInstant > plan.count;
            }
            run.time.add(instant, text);
            if (!isNew)
                break;
            try {
                if (!countOnly) {
                    insert.insert();
                    while (grammar.bindNextRow(insert)) {
                        insert.insert();
                        ++run.byKind.extraRows;
                    }
                }
            } catch (const Error& e) {
                throw Error(QStringLiteral("Строка %1: %2").arg(line.number).arg(e.message()));
            }
            if (run.startOffset < 0)
                run.startOffset = lineStart;
            ++run.stored;
            break;
        }
        case LineVerdict::PassOver:
            if (plan.kind == ResumePlan::AfterInstant && line.endOffset <= plan.offset)
                break;
            if (grammar.countPassOver(run.byKind))
                run.sawLogLine = true;
            break;
        case LineVerdict::NotLogLine:
            if (plan.kind == ResumePlan::AfterInstant && line.endOffset <= plan.offset)
                break;
            ++run.skipped;
            if (run.firstSkippedLines.size() < kSkippedLinesKept)
                run.firstSkippedLines.append(line.number);
            break;
        }
    }
    report.done();
    if (run.startOffset < 0)
        run.startOffset = plan.kind == ResumePlan::AllLines ? 0 : qMin(plan.offset, run.endOffset);
    return run;
}

// The first bytes of a file, its identity in the ledger.
QByteArray headOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Нет доступа к файлу лога «%1»: %2").arg(path, file.errorString()));
    return file.read(ImportLedger::kHeadSize);
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

LedgerRecord recordOf(LogKind kind, const QString& path, const QByteArray& head, qint64 fileSize, const FileRun& run)
{
    LedgerRecord r;
    r.kind = kind;
    r.path = path;
    r.headSize = head.size();
    r.headHash = head.isEmpty() ? QByteArray() : ImportLedger::hashOf(head);
    r.fileSize = fileSize;
    r.startOffset = run.startOffset;
    r.endOffset = run.endOffset;
    r.lastTime = run.time.any ? run.time.textString() : QString();
    r.lastInstant = run.time.any ? run.time.instant : 0;
    r.lastSecondCount = run.time.any ? run.time.count : 0;
    r.stored = run.stored;
    r.skipped = run.skipped;
    r.importedAt = nowText();
    return r;
}

QString logName(LogKind kind)
{
    return kind == LogKind::Web ? QStringLiteral("HTTP-журнал WinRoute") : QStringLiteral("журнал почтового сервера");
}

// A database filled before the ledger existed: where the last import ended is
// known only from the mirror in the settings file (or, when it is missing or
// damaged, from the latest row of the table). Gives the record that stands for
// that import, tied to the file being imported when the keys fit it, to no file
// otherwise (a rotated or another log is then read from its start).
std::optional<LedgerRecord> legacyRecord(Database& db, ImportLedger& ledger, Grammar& grammar, BulkInsert& insert,
                                         const ImportOptions& options, const QByteArray& head, qint64 fileSize)
{
    if (ledger.hasRecords(options.kind))
        return std::nullopt;
    {
        RowSet rows = db.select(QStringLiteral("SELECT 1 AS one FROM %1 LIMIT 1").arg(grammar.tableName()));
        if (!rows.next())
            return std::nullopt;
    }
    // "0" is what a clear wrote: it says nothing of the rows.
    qint64 offset = storedNumber(options.stored.offset);
    if (offset == 0)
        offset = -1;
    const qint64 blocks = storedNumber(options.stored.position);
    const qint64 blockOffset = blocks > 0 ? blocks * kOldBlockSize : -1;
    QByteArray stamp = options.stored.time.trimmed().toLatin1();
    LogDateTime when;
    const bool stampFromKey = parseLogDateTime(stamp, when);
    if (!stampFromKey) {
        // No usable time key: the latest date-time the table holds.
        stamp.clear();
        RowSet rows = db.select(QStringLiteral("SELECT datatimes FROM %1 WHERE UDatka = (SELECT MAX(UDatka) FROM %1)")
                                    .arg(grammar.tableName()));
        qint64 best = -1;
        while (rows.next()) {
            const QByteArray t = rows.text(QStringLiteral("datatimes")).trimmed().toLatin1();
            if (parseLogDateTime(t, when) && when.key > best) {
                best = when.key;
                stamp = t;
            }
        }
    }

    // Where in this file the old import ended: at the exact offset, when a
    // line ends there (carrying the stamp of the key, where there is one);
    // else after the last line carrying the stamp (within the old 128-byte
    // block, where that is known); with neither key, at the last line end
    // within the block.
    qint64 end = -1;
    {
        LineReader reader(options.path);
        LogLine line;
        QByteArrayView text;
        qint64 atOffset = -1;
        qint64 lastStamped = -1;
        qint64 lastInBlock = -1;
        while (reader.next(line) && line.finished) {
            const bool stamped = !stamp.isEmpty() && grammar.dateTime(line.bytes, text, when) &&
                                 text == QByteArrayView(stamp);
            if (offset > 0 && line.endOffset == offset && (!stampFromKey || stamped))
                atOffset = offset;
            if (stamped && (blockOffset <= 0 || line.endOffset <= blockOffset + kOldBlockSize))
                lastStamped = line.endOffset;
            if (blockOffset > 0 && line.endOffset <= blockOffset)
                lastInBlock = line.endOffset;
        }
        if (atOffset >= 0)
            end = atOffset;
        else if (lastStamped >= 0)
            end = lastStamped;
        else if (offset <= 0 && !stampFromKey)
            end = lastInBlock;
    }

    LedgerRecord r;
    r.kind = options.kind;
    r.importedAt = nowText();
    if (end < 0) {
        r.path = options.stored.logPath.trimmed();
        r.endOffset = qMax<qint64>(qMax(offset, blockOffset), 0);
        r.lastTime = QString::fromLatin1(stamp);
        return r;
    }
    const FileRun run = readFile(grammar, insert, options.path, ResumePlan{}, TimeState{}, stopCheckOf(options), end,
                                 true);
    r = recordOf(options.kind, QFileInfo(options.path).absoluteFilePath(), head, fileSize, run);
    // Counted, not stored now: those lines are in the table already.
    r.stored = run.stored;
    return r;
}

} // namespace

void checkLogFile(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        throw Error(QStringLiteral("Не указан путь к файлу лога. Выберите файл кнопкой «...»."));
    const QFileInfo info(trimmed);
    if (!info.exists())
        throw Error(QStringLiteral("Файл лога «%1» не найден.").arg(trimmed));
    if (info.isDir())
        throw Error(QStringLiteral("«%1» — это папка, а не файл лога. Выберите файл лога.").arg(trimmed));
    QFile file(trimmed);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Нет доступа к файлу лога «%1»: %2").arg(trimmed, file.errorString()));
}

PreviousImport previousImport(Database& db, LogKind kind, const QString& path)
{
    PreviousImport previous;
    const QString trimmed = path.trimmed();
    checkLogFile(trimmed);
    ImportLedger ledger(db);
    ledger.ensureTable();
    const std::optional<LedgerFile> known = ledger.fileWithHead(kind, headOf(trimmed));
    if (!known || known->furthest.endOffset > QFileInfo(trimmed).size())
        return previous;
    previous.found = true;
    previous.lines = known->storedInAll;
    previous.importedAt = QDateTime::fromString(known->lastImportedAt, Qt::ISODate);
    return previous;
}

QString alreadyLoadedText(const PreviousImport& previous)
{
    const QString when = previous.importedAt.isValid()
                             ? QLocale().toString(previous.importedAt.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"))
                             : QStringLiteral("дата неизвестна");
    return QStringLiteral("Этот журнал уже загружен (%1 строк, %2).").arg(groupedNumber(previous.lines)).arg(when);
}

QString alreadyLoadedQuestion(const PreviousImport& previous)
{
    return alreadyLoadedText(previous) + QStringLiteral(" Загрузить его ещё раз?");
}

namespace {

// Whether a file's head holds a line of this log: one of its first lines
// carries the log's date-time where the log writes it.
bool headHoldsLogLine(const Grammar& grammar, const QByteArray& head)
{
    QByteArrayView text;
    LogDateTime when;
    qsizetype from = 0;
    for (int n = 0; n < 20; ++n) {
        const qsizetype end = head.indexOf('\n', from);
        if (end < 0)
            break;
        if (grammar.dateTime(QByteArrayView(head).sliced(from, end - from), text, when))
            return true;
        from = end + 1;
    }
    return false;
}

// Whether a file of the log's folder is named as a renamed copy of the log
// ("http.log.1", "http.log-20261001", "http.1.log" for "http.log").
bool namedLikeRenamedLog(const QFileInfo& candidate, const QFileInfo& log)
{
    const QString name = candidate.fileName();
    for (const QString& stem : {log.fileName(), log.completeBaseName()}) {
        if (name.size() > stem.size() + 1 && name.startsWith(stem) &&
            QStringLiteral(".-_").contains(name.at(stem.size())))
            return true;
    }
    return false;
}

// The files a log was renamed to since the last import, to be read before it.
struct RenamedFiles {
    bool replaced = false;                // the log at its path is a new file since the last import
    bool predecessorSeen = false;         // the file imported last is beside it
    std::optional<QFileInfo> predecessor; // that file, when it has an unread tail
    LedgerFile predecessorKnown;
    QByteArray predecessorHead;
    std::vector<std::pair<QByteArray, QFileInfo>> between; // new to the ledger, oldest first

    qint64 bytes() const
    {
        qint64 n = predecessor ? predecessor->size() : 0;
        for (const auto& [head, file] : between)
            n += file.size();
        return n;
    }
};

// Progress over files read one after another: the bytes of the file being
// read come after the `before` bytes of those read earlier, of `total`.
ImportProgress progressWithin(const ImportProgress& progress, qint64 before, qint64 total)
{
    return [&progress, before, total](qint64 bytes, qint64) { progress(before + bytes, total); };
}

// A log renamed since the last import. The file it was renamed to still sits
// beside it with an unread tail, which is read first (into the open
// transaction). When the log was renamed more than once, the files renamed in
// between are new to the database: each file of the folder named like a
// renamed log, changed since the last import, holding lines of this log and
// unknown to the ledger by its head is then read whole (one file of each
// head, so that a copy is not read twice), the oldest first. Read whole as
// they stand: nothing writes to a renamed log any more.
RenamedFiles findRenamedFiles(ImportLedger& ledger, const Grammar& grammar, const ImportOptions& options,
                              const QString& absolutePath, const QByteArray& head)
{
    RenamedFiles found;
    const std::optional<LedgerRecord> last = ledger.lastRecord(options.kind);
    if (!last || last->headSize <= 0 || QFileInfo(last->path).absoluteFilePath() != absolutePath)
        return found;
    found.replaced = true;
    const QFileInfo log(absolutePath);
    const QDateTime lastImport = QDateTime::fromString(last->importedAt, Qt::ISODate);
    const QFileInfoList files = log.dir().entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    std::map<QByteArray, QFileInfo> between; // by head
    for (const QFileInfo& candidate : files) {
        if (candidate.absoluteFilePath() == absolutePath || candidate.size() == 0)
            continue;
        const QByteArray candidateHead = headOf(candidate.absoluteFilePath());
        const std::optional<LedgerFile> old = ledger.fileWithHead(options.kind, candidateHead);
        if (!old) {
            // A copy of the log itself, or of its beginning, is read with the log.
            if (!head.startsWith(candidateHead) && lastImport.isValid() && candidate.lastModified() > lastImport &&
                namedLikeRenamedLog(candidate, log) && headHoldsLogLine(grammar, candidateHead)) {
                QFileInfo& kept = between[candidateHead];
                if (kept.filePath().isEmpty() || candidate.size() > kept.size())
                    kept = candidate;
            }
            continue;
        }
        if (old->furthest.headHash != last->headHash)
            continue;
        found.predecessorSeen = true;
        if (found.predecessor || old->furthest.endOffset >= candidate.size() || candidate.size() <= last->endOffset)
            continue;
        found.predecessor = candidate;
        found.predecessorKnown = *old;
        found.predecessorHead = candidateHead;
    }
    for (const auto& [candidateHead, file] : between) {
        // A copy of the beginning of the file imported last is no further file.
        if (!found.predecessor || !found.predecessorHead.startsWith(candidateHead))
            found.between.emplace_back(candidateHead, file);
    }
    std::stable_sort(found.between.begin(), found.between.end(),
                     [](const auto& a, const auto& b) { return a.second.lastModified() < b.second.lastModified(); });
    return found;
}

// Reads the files found, with the progress of all `total` bytes to read.
void readRenamedFiles(const RenamedFiles& found, ImportLedger& ledger, Grammar& grammar, BulkInsert& insert,
                      const ImportOptions& options, const ImportProgress& progress, qint64 total,
                      ImportSummary& summary)
{
    // What was written to the renamed file after the last import cannot be
    // read when it is gone from the folder: the user is told.
    summary.predecessorMissing = found.replaced && !found.predecessorSeen;
    qint64 before = 0;
    if (found.predecessor) {
        const QFileInfo& file = *found.predecessor;
        const LedgerRecord& old = found.predecessorKnown.furthest;
        const FileRun tail = readFile(grammar, insert, file.absoluteFilePath(), planAfter(old, options.method),
                                      options.method == ResumeMethod::Offset ? TimeState::of(old) : TimeState{},
                                      progressWithin(progress, before, total), -1, false, true);
        if (tail.endOffset > old.endOffset)
            ledger.append(recordOf(options.kind, file.absoluteFilePath(), found.predecessorHead, file.size(), tail));
        summary.predecessorPath = file.absoluteFilePath();
        summary.predecessorStored = tail.stored;
        summary.stored += tail.stored;
        summary.skipped += tail.skipped;
        summary.linesRead += tail.linesRead;
        addByKind(summary, tail.byKind);
        before += file.size();
    }
    for (const auto& [fileHead, file] : found.between) {
        const FileRun whole = readFile(grammar, insert, file.absoluteFilePath(), ResumePlan{}, TimeState{},
                                       progressWithin(progress, before, total), -1, false, true);
        if (whole.linesRead > 0)
            ledger.append(recordOf(options.kind, file.absoluteFilePath(), fileHead, file.size(), whole));
        summary.renamedBetween.append({file.absoluteFilePath(), whole.stored});
        summary.stored += whole.stored;
        summary.skipped += whole.skipped;
        summary.linesRead += whole.linesRead;
        addByKind(summary, whole.byKind);
        before += file.size();
    }
}

// Thrown inside the transaction for a file in which no line is a line of the log.
struct NotThisLog {};

// The lines of one import, inside the open transaction of runImport: the
// ledger's knowledge of the file (or the mirror's, for a database filled
// before the ledger), a rotated predecessor's tail, then the file itself.
// True when a new ledger record was appended.
bool importLines(Database& db, ImportLedger& ledger, Grammar& grammar, const ImportOptions& options,
                 const QString& absolutePath, const QByteArray& head, qint64 sizeAtStart,
                 const ImportProgress& progress, ImportSummary& summary)
{
    db.lockLog(grammar.tableName());
    BulkInsert insert(db, grammar.insertStatement());

    std::optional<LedgerFile> known = ledger.fileWithHead(options.kind, head);
    if (!known) {
        if (const std::optional<LedgerRecord> legacy = legacyRecord(db, ledger, grammar, insert, options, head,
                                                                    sizeAtStart)) {
            ledger.append(*legacy);
            known = ledger.fileWithHead(options.kind, head);
        }
    }
    // The same head but fewer bytes than were read: the file was written
    // anew, and what it holds now is new.
    if (known && known->furthest.endOffset > sizeAtStart)
        known.reset();
    if (known && !options.resume && !options.again)
        throw Error(
            QStringLiteral(
                "Этот журнал уже загружен (%1 строк). Загрузка без докачки сохранила бы все его строки ещё раз.")
                .arg(groupedNumber(known->storedInAll)));

    // Files the log was renamed to are read first, in one progress with it.
    RenamedFiles renamed;
    if (options.resume && !known)
        renamed = findRenamedFiles(ledger, grammar, options, absolutePath, head);
    const qint64 renamedBytes = renamed.bytes();
    const qint64 total = renamedBytes + sizeAtStart;
    readRenamedFiles(renamed, ledger, grammar, insert, options, progress, total, summary);

    ResumePlan plan;
    TimeState time;
    if (options.resume && known) {
        plan = planAfter(known->furthest, options.method);
        if (plan.kind == ResumePlan::AfterOffset)
            time = TimeState::of(known->furthest);
    }
    const FileRun run = readFile(grammar, insert, options.path, plan, time,
                                 renamedBytes > 0 ? progressWithin(progress, renamedBytes, total) : progress);
    summary.linesRead += run.linesRead;
    summary.stored += run.stored;
    summary.skipped += run.skipped;
    summary.firstSkippedLines = run.firstSkippedLines;
    summary.unfinishedLine = run.unfinishedLine;
    addByKind(summary, run.byKind);

    // A file read from its start in which no line is a line of this log
    // is another file chosen by mistake: nothing of it is kept.
    if (plan.kind == ResumePlan::AllLines && run.linesRead > 0 && !run.sawLogLine)
        throw NotThisLog{};
    if (run.linesRead > 0 && (!known || !options.resume || run.endOffset > known->furthest.endOffset)) {
        ledger.append(recordOf(options.kind, absolutePath, head, sizeAtStart, run));
        summary.endTime = run.time.any ? run.time.textString() : QString();
        summary.endOffset = run.endOffset;
        return true;
    }
    if (known)
        summary.endTime = known->furthest.lastTime;
    return false;
}

// The mirror of the ledger for the label and for older readers; a failure to
// store it loses nothing. Another import of the log (another window, a cron
// job) may commit between our commit and this write, so the mirror takes the
// latest record of the log, read and stored under the log's lock: whichever
// stores last stores the latest.
void storeMirror(Database& db, ImportLedger& ledger, Grammar& grammar, const ImportOptions& options,
                 ImportSummary& summary)
{
    try {
        db.beginTransaction();
        try {
            db.lockLog(grammar.tableName());
            const std::optional<LedgerRecord> latest = ledger.lastRecord(options.kind);
            const qint64 endOffset = latest ? latest->endOffset : summary.endOffset;
            ResumeState state;
            state.position = QString::number(endOffset / kOldBlockSize);
            state.time = latest ? latest->lastTime : summary.endTime;
            state.offset = QString::number(endOffset);
            state.logPath = options.stored.logPath;
            summary.resumeState = state;
            if (options.storeResumeState)
                options.storeResumeState(state);
            db.commit();
        } catch (const Error&) {
            db.rollback();
            throw;
        }
    } catch (const Error& e) {
        summary.settingsError =
            QStringLiteral("Строки сохранены в базе, но файл настроек не записан: %1").arg(e.message());
    }
}

} // namespace

ImportSummary runImport(Database& db, const ImportOptions& optionsIn, const ImportProgress& progress)
{
    ImportOptions options = optionsIn;
    options.path = options.path.trimmed();
    checkLogFile(options.path);
    const QString absolutePath = QFileInfo(options.path).absoluteFilePath();

    std::unique_ptr<Grammar> grammar = grammarFor(options.kind);
    ImportLedger ledger(db);
    ledger.ensureTable();
    const QByteArray head = headOf(options.path);
    const qint64 sizeAtStart = QFileInfo(options.path).size();

    // The stop is asked for after the progress is shown: the window handles
    // its events (a click on the stop button, Esc) in the progress.
    const ImportProgress progressAndStop = [&progress, &options](qint64 bytesRead, qint64 bytesTotal) {
        if (progress)
            progress(bytesRead, bytesTotal);
        throwIfStopped(options);
    };

    ImportSummary summary;
    bool recorded = false;
    db.beginTransaction();
    try {
        recorded = importLines(db, ledger, *grammar, options, absolutePath, head, sizeAtStart, progressAndStop,
                               summary);
        db.commit();
    } catch (const StopNow&) {
        db.rollback();
        throw ImportStopped(
            QStringLiteral("Загрузка файла «%1» остановлена: в базу ничего не записано, следующая загрузка "
                           "начнётся с того же места.")
                .arg(options.path));
    } catch (const NotThisLog&) {
        db.rollback();
        throw Error(
            QStringLiteral("Файл «%1» не похож на %2: ни одна из его строк (%3) не является строкой этого журнала. "
                           "В базу ничего не записано.")
                .arg(options.path, logName(options.kind))
                .arg(groupedNumber(summary.linesRead)));
    } catch (const Error& e) {
        db.rollback();
        throw Error(QStringLiteral("Загрузка файла «%1» в таблицу %2 отменена, в базу ничего не записано.\n%3")
                        .arg(options.path, grammar->tableName(), e.message()));
    }
    if (options.afterCommit)
        options.afterCommit();

    if (recorded)
        storeMirror(db, ledger, *grammar, options, summary);
    else if (summary.endTime.isEmpty())
        summary.endTime = options.stored.time;
    return summary;
}

QString renamedLogText(const ImportSummary& summary)
{
    QStringList lines;
    if (!summary.predecessorPath.isEmpty())
        lines << QStringLiteral(
                     "Журнал был переименован после прошлой загрузки: сначала дочитан прежний файл «%1» (строк: %2).")
                     .arg(QDir::toNativeSeparators(summary.predecessorPath))
                     .arg(groupedNumber(summary.predecessorStored));
    if (!summary.renamedBetween.isEmpty()) {
        QStringList files;
        for (const auto& [path, stored] : summary.renamedBetween)
            files << QStringLiteral("«%1» (строк: %2)").arg(QDir::toNativeSeparators(path), groupedNumber(stored));
        lines << QStringLiteral("Журнал переименовывался после прошлой загрузки не один раз: загружены также файлы, "
                                "которых не было в базе: %1.")
                     .arg(files.join(QStringLiteral(", ")));
    }
    if (summary.predecessorMissing)
        lines << QStringLiteral(
            "Журнал заменён новым файлом после прошлой загрузки, а прежний файл рядом с ним не найден: строки, "
            "которые успели записать в него после прошлой загрузки, могли не попасть в базу. Если прежний файл "
            "сохранился в другом месте, загрузите его: уже загруженные строки не повторятся.");
    return lines.join(QLatin1Char('\n'));
}

QString importDetailsText(const ImportSummary& summary)
{
    QStringList lines;
    if (summary.extraRows > 0)
        lines.append(
            QStringLiteral("Письма нескольким получателям: добавлено записей по дополнительным получателям — %1")
                .arg(groupedNumber(summary.extraRows)));
    QStringList kinds;
    auto add = [&](qint64 n, const QString& what) {
        if (n > 0)
            kinds.append(QStringLiteral("%1 — %2").arg(what).arg(groupedNumber(n)));
    };
    add(summary.passedOverDelivery, QStringLiteral("строки доставки (Sent:)"));
    add(summary.passedOverServices, QStringLiteral("служебные письма (DSN, List и другие службы)"));
    add(summary.passedOverNoAddress, QStringLiteral("без отправителя или получателя"));
    add(summary.passedOverOther, QStringLiteral("прочие строки"));
    if (!kinds.isEmpty())
        lines.append(QStringLiteral("Не учитываются в отчётах: %1").arg(kinds.join(QStringLiteral(", "))));
    if (summary.unfinishedLine > 0)
        lines.append(QStringLiteral("Последняя строка (%1) не закончена переводом строки: она, видимо, ещё "
                                    "дописывается и будет загружена следующей загрузкой. Если журнал больше не "
                                    "пишется, добавьте в его конец перевод строки и загрузите его снова.")
                         .arg(summary.unfinishedLine));
    return lines.join(QLatin1Char('\n'));
}

QString importSummaryMessage(const ImportSummary& summary)
{
    QString text = QStringLiteral("Загружено строк: %1, пропущено: %2")
                       .arg(groupedNumber(summary.stored))
                       .arg(groupedNumber(summary.skipped));
    if (const QString renamed = renamedLogText(summary); !renamed.isEmpty())
        text += QLatin1Char('\n') + renamed;
    if (!summary.firstSkippedLines.isEmpty()) {
        QStringList numbers;
        for (qint64 n : summary.firstSkippedLines)
            numbers.append(QString::number(n));
        text += QStringLiteral("\nНомера пропущенных строк: %1").arg(numbers.join(QStringLiteral(", ")));
        if (summary.skipped > summary.firstSkippedLines.size())
            text += QStringLiteral(" и другие");
    }
    const QString details = importDetailsText(summary);
    if (!details.isEmpty())
        text += QLatin1Char('\n') + details;
    return text;
}

void clearLog(Database& db, LogKind kind)
{
    ImportLedger ledger(db);
    ledger.ensureTable();
    db.beginTransaction();
    try {
        db.execute(kind == LogKind::Web ? QStringLiteral("delete from http") : QStringLiteral("delete from mail"));
        ledger.clear(kind);
        db.commit();
    } catch (const Error&) {
        db.rollback();
        throw;
    }
}

} // namespace zarvum
