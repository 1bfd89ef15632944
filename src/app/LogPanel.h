#pragma once

#include "app/WindowParts.h"
#include "common/LogKind.h"

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace zarvum {

class UserDialogs;

// The frame of one log on the settings page: its path, «...», «Загрузить»,
// the progress bar with «Остановить», the last record and «Очистить». The
// file choice is stored at once; importing and clearing are the shell's (they
// need the database and the whole window), asked for by signals.
class LogPanel : public QGroupBox {
    Q_OBJECT
public:
    LogPanel(LogKind kind, const QString& iniPath, UserDialogs* dialogs, Guard guard, const QFont& base,
             QWidget* parent = nullptr);

    LogKind kind() const { return m_kind; }
    QString path() const;
    void setPath(const QString& path);
    // «Последняя запись в базу: <time>».
    void setLastRecord(const QString& time);
    QProgressBar* progressBar() const { return m_bar; }
    // The panel whose path is the starting folder of «...» while this one has
    // none (the mail log is mostly beside the HTTP log, and the other way).
    void setNeighbour(const LogPanel* neighbour) { m_neighbour = neighbour; }

    // While this log is imported: «Остановить» and Esc anywhere in the window
    // ask to stop; the import asks stopRequested() between blocks of lines.
    void setImporting(bool importing);
    bool stopRequested() const { return m_stopRequested; }

public slots:
    // «...»: a log file chosen in the dialog becomes the path and is stored.
    void chooseFile();
    void requestStop();

signals:
    void importRequested(zarvum::LogKind kind);
    void clearRequested(zarvum::LogKind kind);

private:
    LogKind m_kind;
    QString m_iniPath;
    UserDialogs* m_dialogs;
    Guard m_guard;
    QLineEdit* m_path = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_load = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stop = nullptr;
    QShortcut* m_escape = nullptr;
    bool m_stopRequested = false;
    const LogPanel* m_neighbour = nullptr;
    QLabel* m_last = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace zarvum
