/*
 * Implements Settings as thin wrappers over ReadIniString and WriteIniString(s). Getters read keys
 * of section setup, or of a log's report section, and convert the text; setters format values
 * back. Switches are stored as "1" or "0". Values spread over several keys (the site list, the
 * report sections, the resume position) go through one WriteIniStrings call, so the file is
 * replaced once for all of them.
 */
#include "settings/Settings.h"

#include "common/Error.h"
#include "common/ValueMessages.h"
#include "settings/IniFile.h"

#include <QLocale>
#include <QRegularExpression>

namespace zarvum {

namespace {

// Getters compare with kOn exactly and untrimmed, so a stored " 1" or "yes" reads as off.
const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");
const QString kSiteList = QStringLiteral("BlockSyte");
const QString kSiteListLines = QStringLiteral("BlockSyteLines");

QString flag(bool on)
{
    return on ? kOn : kOff;
}

// Report choices live in a section of their own for each log, not in setup.
QString sectionsOf(LogKind kind)
{
    return kind == LogKind::Mail ? QStringLiteral("CheckDetalMail") : QStringLiteral("CheckDetalHTTP");
}

struct ResumeKeys {
    QString position;
    QString time;
    QString offset;
    QString path;
};

// Mail has its own four resume keys; every other kind uses the Http ones.
ResumeKeys resumeKeysOf(LogKind kind)
{
    if (kind == LogKind::Mail)
        return {QStringLiteral("EndMail"), QStringLiteral("EndTimeMail"), QStringLiteral("EndMailOffset"),
                QStringLiteral("PatchMail")};
    return {QStringLiteral("EndHttp"), QStringLiteral("EndTimeHttp"), QStringLiteral("EndHttpOffset"),
            QStringLiteral("PatchHttp")};
}

// The locale's short date format with a four-digit year.
QString shortDateFormat()
{
    // Example: "dd.MM.yy" becomes "dd.MM.yyyy"; a format that already holds yyyy is kept.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

QString Settings::read(const QString& key) const
{
    return ReadIniString(m_filePath, mainSection(), key);
}

void Settings::write(const QString& key, const QString& value)
{
    WriteIniString(m_filePath, mainSection(), key, value);
}

QString Settings::logPath(LogKind kind) const
{
    return read(resumeKeysOf(kind).path).trimmed();
}

void Settings::setLogPath(LogKind kind, const QString& path)
{
    write(resumeKeysOf(kind).path, path.trimmed());
}

bool Settings::charts() const
{
    return read(QStringLiteral("Charts")) == kOn;
}

void Settings::setCharts(bool on)
{
    write(QStringLiteral("Charts"), flag(on));
}

std::optional<QDate> Settings::startDate() const
{
    const QString text = read(QStringLiteral("StartDate"));
    if (text.isEmpty())
        return std::nullopt;
    const QLocale locale;
    // The first valid date wins. The order is the four-digit-year format that setStartDate writes,
    // then the locale's plain short format, then two fixed forms, the last also taking a one-digit
    // day or month.
    for (const QString& format : {shortDateFormat(), locale.dateFormat(QLocale::ShortFormat),
                                  QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")}) {
        const QDate date = locale.toDate(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    // No format matched, so the error quotes the text and names the field and the StartDate key of
    // this file.
    throw Error(
        notADateText(text, QStringLiteral("Начало периода"), inSettingsFile(m_filePath, QStringLiteral("StartDate"))));
}

void Settings::setStartDate(QDate date)
{
    write(QStringLiteral("StartDate"), QLocale().toString(date, shortDateFormat()));
}

ResumeMethod Settings::resumeMethod() const
{
    // Only an exact "1" selects the byte offset; a missing key or any other text means date and
    // time.
    return read(QStringLiteral("CheckTipNumber")) == kOn ? ResumeMethod::Offset : ResumeMethod::Time;
}

void Settings::setResumeMethod(ResumeMethod method)
{
    write(QStringLiteral("CheckTipNumber"), flag(method == ResumeMethod::Offset));
}

QString Settings::priceInText() const
{
    return read(priceKey(true));
}

QString Settings::priceOutText() const
{
    return read(priceKey(false));
}

void Settings::setPriceInText(const QString& text)
{
    write(priceKey(true), text);
}

void Settings::setPriceOutText(const QString& text)
{
    write(priceKey(false), text);
}

bool Settings::siteListActive() const
{
    return read(QStringLiteral("CheckWereNo")) == kOn;
}

void Settings::setSiteListActive(bool on)
{
    write(QStringLiteral("CheckWereNo"), flag(on));
}

QString Settings::siteList() const
{
    // BlockSyte is always the first line, even when empty. With BlockSyteLines=3, BlockSyte2 and
    // BlockSyte3 follow, joined by "\n". A missing or non-numeric count yields the first line
    // alone.
    QStringList lines{read(kSiteList)};
    bool ok = false;
    const int count = read(kSiteListLines).trimmed().toInt(&ok);
    for (int i = 2; ok && i <= count; ++i)
        lines << read(kSiteList + QString::number(i));
    return lines.join(QLatin1Char('\n'));
}

void Settings::setSiteList(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    bool ok = false;
    const int before = read(kSiteListLines).trimmed().toInt(&ok);
    // split keeps empty parts, so even an empty text gives one line. Example: with a stored count
    // of 4 and a new two-line text, this writes BlockSyte, BlockSyteLines=2 and BlockSyte2, then
    // empties BlockSyte3 and BlockSyte4.
    QList<std::pair<QString, QString>> values{{kSiteList, lines.first()}};
    // A single line is stored as older versions stored it, with no count.
    if (lines.size() > 1 || (ok && before > 1))
        values.append({kSiteListLines, QString::number(lines.size())});
    for (qsizetype i = 1; i < lines.size(); ++i)
        values.append({kSiteList + QString::number(i + 1), lines[i]});
    // Lines of a longer list written before are emptied, not left to linger.
    for (qsizetype i = lines.size() + 1; ok && i <= before; ++i)
        values.append({kSiteList + QString::number(i), QString()});
    WriteIniStrings(m_filePath, mainSection(), values);
}

std::array<bool, 4> Settings::reportSections(LogKind kind) const
{
    std::array<bool, 4> sections{};
    bool chosen = false;
    // A stored "0" still counts as chosen, so a saved all-off choice is not turned into all on.
    for (int i = 0; i < 4; ++i) {
        const QString value = ReadIniString(m_filePath, sectionsOf(kind), QString::number(i));
        chosen = chosen || !value.isEmpty();
        sections[size_t(i)] = value == kOn;
    }
    // Nothing chosen yet: every section, so that the first report shows
    // tables and not a lone heading.
    if (!chosen)
        sections.fill(true);
    return sections;
}

void Settings::setReportSections(LogKind kind, const std::array<bool, 4>& sections)
{
    QList<std::pair<QString, QString>> values;
    // All four keys are written, so after a save reportSections never falls back to every section.
    for (int i = 0; i < 4; ++i)
        values.append({QString::number(i), flag(sections[size_t(i)])});
    WriteIniStrings(m_filePath, sectionsOf(kind), values);
}

ResumeState Settings::resumeState(LogKind kind) const
{
    const ResumeKeys keys = resumeKeysOf(kind);
    // Only the path is trimmed; the position keys come back exactly as stored.
    return {read(keys.position), read(keys.time), read(keys.offset), read(keys.path).trimmed()};
}

void Settings::setResumeState(LogKind kind, const ResumeState& state)
{
    const ResumeKeys keys = resumeKeysOf(kind);
    // The path key is left alone here; setLogPath writes it.
    WriteIniStrings(m_filePath, mainSection(),
                    {{keys.position, state.position}, {keys.time, state.time}, {keys.offset, state.offset}});
}

QString Settings::databaseName() const
{
    // Trimmed, so a blank value reads as missing in databaseLocation().
    return read(QStringLiteral("Database")).trimmed();
}

} // namespace zarvum
