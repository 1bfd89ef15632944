#include "import/LogImport.h"

#include "common/DayStamp.h"
#include "common/Error.h"
#include "common/TextCodec.h"
#include "import/HttpLine.h"
#include "import/LineReader.h"
#include "import/MailLine.h"
#include "settings/IniFile.h"
#include "store/BulkInsert.h"
#include "store/Database.h"

#include <QFileInfo>

#include <array>
#include <cstring>
#include <memory>

namespace zarvum {

namespace {

const QString kSection = QStringLiteral("setup");
constexpr int kSkippedLinesKept = 10;
constexpr qint64 kProgressStep = 64 * 1024;
constexpr qint64 kOldBlockSize = 128; // the unit of the old resume position

struct LogKeys {
    QString position; // whole 128-byte blocks read, for old settings files and old readers
    QString time;     // the date-time text of the last line read
    QString offset;   // the exact byte offset after the last complete line
};

LogKeys keysOf(LogKind kind)
{
    if (kind == LogKind::Web)
        return {QStringLiteral("EndHttp"), QStringLiteral("EndTimeHttp"), QStringLiteral("EndHttpOffset")};
    return {QStringLiteral("EndMail"), QStringLiteral("EndTimeMail"), QStringLiteral("EndMailOffset")};
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Turns the text fields of one line into UTF-8 for the engine. A line that is
// valid UTF-8 (plain ASCII above all) is bound as it stands; any other line is
// Windows-1251, as old servers wrote Cyrillic user names, and is converted. The
// whole line decides, as for any decoding of log text.
class FieldEncoder {
public:
    void startLine(QByteArrayView line) { m_asIs = isAscii(line) || isValidUtf8(line); }

    void bind(BulkInsert& insert, int index, QByteArrayView field)
    {
        if (m_asIs) {
            insert.bindText(index, field);
            return;
        }
        insert.bindTextCopy(index, decodeWindows1251(field).toUtf8());
    }

private:
    bool m_asIs = true;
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
        const QByteArray text = QByteArray::number(100 + when.day).sliced(1) + '.' + QByteArray::number(100 + when.month).sliced(1) + '.' + QByteArray::number(when.year).rightJustified(4, '0');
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
    virtual LineVerdict parseAndBind(QByteArrayView line, BulkInsert& insert, QByteArrayView& text, LogDateTime& when) = 0;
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
        m_encoder.startLine(line);
        bindRecord(insert);
        return verdict;
    }

protected:
    virtual void bindRecord(BulkInsert& insert) = 0;

    Record m_record;
    DayColumns m_days;
    FieldEncoder m_encoder;
};

class HttpGrammar : public RecordGrammar<HttpRecord, parseHttpLine> {
public:
    QString insertStatement() const override
    {
        return QStringLiteral("INSERT INTO http (datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes) VALUES (?,?,?,?,?,?,?,?)");
    }
    QString tableName() const override { return QStringLiteral("http"); }
    bool dateTime(QByteArrayView line, QByteArrayView& text, LogDateTime& when) const override { return httpLineDateTime(line, text, when); }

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
        return QStringLiteral("INSERT INTO mail (tip,datatimes,Datka,UDatka,FromMail,ToMail,SizeMail,IpComp) VALUES (?,?,?,?,?,?,?,?)");
    }
    QString tableName() const override { return QStringLiteral("mail"); }
    bool dateTime(QByteArrayView line, QByteArrayView& text, LogDateTime& when) const override { return mailLineDateTime(line, text, when); }

protected:
    void bindRecord(BulkInsert& insert) override
    {
        insert.bindInt64(1, m_record.direction);
        insert.bindText(2, m_record.dateTime);
        insert.bindText(3, m_days.datka());
        insert.bindInt64(4, m_days.udatka());
        m_encoder.bind(insert, 5, m_record.sender);
        m_encoder.bind(insert, 6, m_record.recipient);
        insert.bindInt64(7, m_record.size);
        m_encoder.bind(insert, 8, m_record.host);
    }
};

std::unique_ptr<Grammar> grammarFor(LogKind kind)
{
    if (kind == LogKind::Web)
        return std::make_unique<HttpGrammar>();
    return std::make_unique<MailGrammar>();
}

// A whole number stored in the settings file; the error names the stored text
// as it stands.
qint64 storedNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return qMax<qint64>(n, 0);
}

// Which lines of the file an import stores.
struct ResumePlan {
    enum Kind {
        AllLines,
        AfterOffset, // the lines that end after `offset`
        AfterLine,   // the lines after line number `line`
        LaterThan,   // the lines dated later than `key`
    } kind = AllLines;
    qint64 offset = 0;
    qint64 line = 0;
    qint64 key = 0;
};

// Keeps a window painted without costing a call per line.
class ProgressReporter {
public:
    ProgressReporter(const ImportProgress& progress, qint64 total)
        : m_progress(progress), m_total(total) {}
    // bytes: how far the reading has come; shown: what the bar is to show.
    void at(qint64 bytes, qint64 shown)
    {
        if (!m_progress || bytes < m_next)
            return;
        m_next = bytes + kProgressStep;
        m_progress(shown, m_total);
    }
    void at(qint64 bytes) { at(bytes, bytes); }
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

// The time method needs to know whether any line carries the remembered time
// stamp before it stores anything, so it looks for it in a first, cheap pass
// that reads only the date-time of each line.
ResumePlan findTimeStamp(const Grammar& grammar, const QString& path, const QString& stamp, const ImportProgress& progress)
{
    ResumePlan plan;
    const QByteArray wanted = stamp.toUtf8();
    LineReader reader(path);
    ProgressReporter report(progress, reader.fileSize());
    LogLine line;
    QByteArrayView text;
    LogDateTime when;
    while (reader.next(line) && line.finished) {
        report.at(line.endOffset, 0); // the bar shows the pass that stores
        if (grammar.dateTime(line.bytes, text, when) && text == QByteArrayView(wanted)) {
            plan.kind = ResumePlan::AfterLine;
            plan.line = line.number;
            return plan;
        }
    }
    // A log rotated since the last import no longer holds the stamp: what is
    // dated later than it is new. A stamp that is no date-time at all (edited
    // by hand) cannot order anything, so every line is taken.
    if (parseLogDateTime(trimmedField(wanted), when)) {
        plan.kind = ResumePlan::LaterThan;
        plan.key = when.key;
    }
    return plan;
}

ResumePlan planFor(const Grammar& grammar, const QString& iniPath, const ImportOptions& options, const LogKeys& keys, qint64 fileSize, const ImportProgress& progress)
{
    ResumePlan plan;
    if (!options.resume)
        return plan;
    if (options.method == ResumeMethod::Offset) {
        const QString offsetText = ReadIniString(iniPath, kSection, keys.offset);
        qint64 offset = 0;
        if (!offsetText.trimmed().isEmpty()) {
            offset = storedNumber(offsetText);
        } else {
            // A settings file of an older version knows only whole blocks; a
            // fresh one knows nothing and the file is read from its start.
            const QString blocks = ReadIniString(iniPath, kSection, keys.position);
            if (!blocks.trimmed().isEmpty())
                offset = storedNumber(blocks) * kOldBlockSize;
        }
        // A file shorter than what was read before has been replaced or rotated.
        if (offset > fileSize)
            offset = 0;
        plan.kind = ResumePlan::AfterOffset;
        plan.offset = offset;
        return plan;
    }
    const QString stamp = ReadIniString(iniPath, kSection, keys.time);
    if (stamp.isEmpty())
        return plan; // cleared or never imported: every line is new
    return findTimeStamp(grammar, options.path, stamp, progress);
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

ImportSummary runImport(Database& db, const QString& iniPath, const ImportOptions& optionsIn, const ImportProgress& progress)
{
    ImportOptions options = optionsIn;
    options.path = options.path.trimmed();
    checkLogFile(options.path);

    const LogKeys keys = keysOf(options.kind);
    std::unique_ptr<Grammar> grammar = grammarFor(options.kind);
    const qint64 sizeAtStart = QFileInfo(options.path).size();
    const ResumePlan plan = planFor(*grammar, iniPath, options, keys, sizeAtStart, progress);

    ImportSummary summary;
    qint64 newOffset = 0;
    std::array<char, 64> lastStamp{};
    qsizetype lastStampLength = 0;

    LineReader reader(options.path);
    ProgressReporter report(progress, reader.fileSize());
    LogLine line;
    db.beginTransaction();
    try {
        db.lockLog(grammar->tableName());
        BulkInsert insert(db, grammar->insertStatement());
        QByteArrayView stampText;
        LogDateTime when;
        while (reader.next(line)) {
            // A last line still being written waits for the next import.
            if (!line.finished)
                break;
            report.at(line.endOffset);
            ++summary.linesRead;
            newOffset = line.endOffset;

            bool wanted = true;
            switch (plan.kind) {
            case ResumePlan::AllLines:
            case ResumePlan::LaterThan:
                break;
            case ResumePlan::AfterOffset:
                wanted = line.endOffset > plan.offset;
                break;
            case ResumePlan::AfterLine:
                wanted = line.number > plan.line;
                break;
            }

            // The date-time text of the last line read is the next resume stamp,
            // whether or not the line is stored.
            LineVerdict verdict = LineVerdict::PassOver;
            bool dated = false;
            if (wanted) {
                verdict = grammar->parseAndBind(line.bytes, insert, stampText, when);
                // A NUL byte is no text of a log, and a server refuses it in
                // a text: such a line would stop every import of the file.
                if (verdict == LineVerdict::Store && line.bytes.indexOf('\0') >= 0)
                    verdict = LineVerdict::NotLogLine;
                dated = verdict == LineVerdict::Store;
            }
            if (!dated)
                dated = grammar->dateTime(line.bytes, stampText, when);
            if (dated && stampText.size() <= qsizetype(lastStamp.size())) {
                std::memcpy(lastStamp.data(), stampText.data(), size_t(stampText.size()));
                lastStampLength = stampText.size();
            }
            if (!wanted)
                continue;

            switch (verdict) {
            case LineVerdict::Store:
                if (plan.kind == ResumePlan::LaterThan && when.key <= plan.key)
                    break;
                try {
                    insert.insert();
                } catch (const Error& e) {
                    throw Error(QStringLiteral("Строка %1: %2").arg(line.number).arg(e.message()));
                }
                ++summary.stored;
                break;
            case LineVerdict::PassOver:
                break;
            case LineVerdict::NotLogLine:
                ++summary.skipped;
                if (summary.firstSkippedLines.size() < kSkippedLinesKept)
                    summary.firstSkippedLines.append(line.number);
                break;
            }
        }
        db.commit();
    } catch (const Error& e) {
        db.rollback();
        throw Error(QStringLiteral("Загрузка файла «%1» в таблицу %2 отменена, в базу ничего не записано.\n%3")
                        .arg(options.path, grammar->tableName(), e.message()));
    }
    report.done();

    // The keys follow the rows only once they are safely stored, so a failed
    // import is simply repeated from the same point.
    summary.endTime = QString::fromLatin1(lastStamp.data(), lastStampLength);
    WriteIniString(iniPath, kSection, keys.position, QString::number(newOffset / kOldBlockSize));
    WriteIniString(iniPath, kSection, keys.time, summary.endTime);
    WriteIniString(iniPath, kSection, keys.offset, QString::number(newOffset));
    return summary;
}

QString importSummaryMessage(const ImportSummary& summary)
{
    QString text = QStringLiteral("Загружено строк: %1, пропущено: %2").arg(summary.stored).arg(summary.skipped);
    if (!summary.firstSkippedLines.isEmpty()) {
        QStringList numbers;
        for (qint64 n : summary.firstSkippedLines)
            numbers.append(QString::number(n));
        text += QStringLiteral("\nНомера пропущенных строк: %1").arg(numbers.join(QStringLiteral(", ")));
        if (summary.skipped > summary.firstSkippedLines.size())
            text += QStringLiteral(" и другие");
    }
    return text;
}

void clearLog(Database& db, const QString& iniPath, LogKind kind)
{
    const LogKeys keys = keysOf(kind);
    db.execute(kind == LogKind::Web ? QStringLiteral("delete from http") : QStringLiteral("delete from mail"));
    WriteIniString(iniPath, kSection, keys.position, QStringLiteral("0"));
    WriteIniString(iniPath, kSection, keys.time, QString());
    WriteIniString(iniPath, kSection, keys.offset, QString());
}

} // namespace zarvum
