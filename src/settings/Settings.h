#pragma once

#include "common/LogKind.h"
#include "common/ResumeMethod.h"
#include "common/ResumeState.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace zarvum {

// The settings file (kerio.ini) and the one place that knows its keys, their
// sections and their defaults. The window, zarvum-cli and whoever runs an
// import read and write settings through it, never by key names of their own.
//
// Nothing is cached: each getter reads the file anew and each setter reaches
// the file before it returns (the whole file is replaced, so it is never left
// half written). A setter that cannot write throws Error with
// unwritableSettingsText(); a getter of a damaged value throws Error naming
// the key, the file and what to do. A missing file or key gives the default.
class Settings {
public:
    explicit Settings(QString filePath)
        : m_filePath(std::move(filePath))
    {
    }

    const QString& filePath() const { return m_filePath; }

    // The log file chosen for a log (PatchHttp, PatchMail), trimmed.
    QString logPath(LogKind kind) const;
    void setLogPath(LogKind kind, const QString& path);

    // The charts switch of the summary (Charts); off by default.
    bool charts() const;
    void setCharts(bool on);

    // The start of the report period (StartDate): none when the key is
    // missing or empty. Read in the locale's short format, the locale's
    // own short format or day.month.year; written in the short format with a
    // four-digit year (a two-digit one would read back in the wrong century).
    std::optional<QDate> startDate() const;
    void setStartDate(QDate date);

    // How an import resumes (CheckTipNumber: "1" the byte offset, anything
    // else the date and time).
    ResumeMethod resumeMethod() const;
    void setResumeMethod(ResumeMethod method);

    // Prices of one megabyte in roubles (CenaInMb, CenaOutMb), the text of
    // the masked price field as stored; empty when not stored. Whoever turns
    // them into numbers names the key on failure (priceKey()).
    QString priceInText() const;
    QString priceOutText() const;
    void setPriceInText(const QString& text);
    void setPriceOutText(const QString& text);

    // The switch of the list of sites that are not charged (CheckWereNo) and
    // the list itself (BlockSyte), a text of several lines: the first line is
    // kept under BlockSyte as always (so an older reader still finds it),
    // the following ones under BlockSyte2, BlockSyte3, ... with their number
    // in BlockSyteLines. A file without BlockSyteLines holds one line.
    bool siteListActive() const;
    void setSiteListActive(bool on);
    QString siteList() const;
    void setSiteList(const QString& text);

    // The ticked report sections of a log (sections CheckDetalHTTP and
    // CheckDetalMail, keys 0 to 3). Every section while none of the four
    // keys is stored; once one is, a missing key reads as not ticked (so a
    // stored «none ticked» stays none).
    std::array<bool, 4> reportSections(LogKind kind) const;
    void setReportSections(LogKind kind, const std::array<bool, 4>& sections);

    // The import's mirror of where each log ended (EndHttp, EndTimeHttp,
    // EndHttpOffset and the Mail ones, plus the chosen path). Writing sets
    // the three position keys in one replacement of the file.
    ResumeState resumeState(LogKind kind) const;
    void setResumeState(LogKind kind, const ResumeState& state);

    // The key Database as written (trimmed); see databaseLocation().
    QString databaseName() const;

    // The section of every key but the report sections. Sections match
    // without regard to letter case, so files that spell it "Setup" read
    // and are written the same.
    static QString mainSection() { return QStringLiteral("setup"); }
    static QString priceKey(bool in) { return in ? QStringLiteral("CenaInMb") : QStringLiteral("CenaOutMb"); }

private:
    QString read(const QString& key) const;
    void write(const QString& key, const QString& value);

    QString m_filePath;
};

} // namespace zarvum
