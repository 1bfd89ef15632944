#pragma once

#include "app/WindowParts.h"
#include "common/LogKind.h"
#include "common/ResumeMethod.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace zarvum {

class LogPanel;
class PriceEdit;
class Settings;
class UserDialogs;

// The page «Настройки»: one LogPanel per log, the prices, the resume method,
// the list of sites that are not charged and the files in use. The resume
// method and the site list are stored when changed; the prices and the
// list's switch when the window closes (storeAtClose).
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // filesInUse: the text of the line at the bottom (settings file, database).
    SettingsPage(const QString& iniPath, const QString& filesInUse, UserDialogs* dialogs, Guard guard,
                 const QFont& base, QWidget* parent = nullptr);

    LogPanel* logPanel(LogKind kind) const { return kind == LogKind::Mail ? m_mail : m_web; }
    QString priceInText() const;
    QString priceOutText() const;
    bool siteListActive() const;
    QString siteList() const;
    ResumeMethod resumeMethod() const;

    // The log paths (a blank one falls back to where the server products are
    // installed) and the last records.
    void loadLogs(const Settings& settings);
    // The resume method (stored back at once, as a choice would be), the
    // site list and its switch, the prices.
    void loadOptions(const Settings& settings);
    // What is kept only at close: the prices and the list's switch; the list
    // itself when it has the focus, which closing takes from it.
    void storeAtClose(Settings& settings);

public slots:
    void storeSiteList();
    void storeResumeMethod();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_iniPath;
    Guard m_guard;
    LogPanel* m_web = nullptr;
    LogPanel* m_mail = nullptr;
    PriceEdit* CenaInMb = nullptr;
    PriceEdit* CenaOutMb = nullptr;
    QCheckBox* CheckWereNo = nullptr;
    QPlainTextEdit* BlockSyte = nullptr;
    QRadioButton* RadioCheckNumber = nullptr;
    QRadioButton* RadioCheckTime = nullptr;
    QLabel* FilesInUse = nullptr;
    // The site list as last stored (or tried): a focus change stores only a
    // changed list, so a file that cannot be written is reported once.
    QString m_siteListStored;
};

} // namespace zarvum
