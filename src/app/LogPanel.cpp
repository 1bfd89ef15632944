/*
 * Builds the group box for one log, web or mail, from a path field, «...», «Загрузить», a progress
 * bar with «Остановить», the last-record label and «Очистить». Each control gets the object name
 * that namesOf gives for the kind. Load and clear only emit signals carrying the panel's kind.
 * «...» writes the chosen path to the settings file through the guard. setImporting enables the
 * stop button and a window-wide Esc shortcut, and both lead to requestStop, whose flag the
 * importer polls through stopRequested().
 */
#include "app/LogPanel.h"

#include "app/UserDialogs.h"
#include "app/WindowTexts.h"
#include "settings/Settings.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace zarvum {

namespace {

// The object names people and tests find each log's controls by.
struct LogNames {
    // The group box's title, then one object name for the box and one for each control.
    QString title, group, path, choose, load, bar, last, clear, stop;
};

LogNames namesOf(LogKind kind)
{
    // Any kind other than Web gets the mail names.
    if (kind == LogKind::Web)
        return {QStringLiteral("Zedezi Winroute Firewall 6.X"),
                QStringLiteral("GroupBox2"),
                QStringLiteral("PatchHttp"),
                QStringLiteral("SelPatchHttp"),
                QStringLiteral("LoadHttp"),
                QStringLiteral("ProgressBar1"),
                QStringLiteral("EndTextHttp"),
                QStringLiteral("ClearWinroute"),
                QStringLiteral("StopHttp")};
    return {QStringLiteral("Zedezi Mail Server 6.X"),
            QStringLiteral("GroupBox1"),
            QStringLiteral("PatchMail"),
            QStringLiteral("SelPatchMail"),
            QStringLiteral("LoadMail"),
            QStringLiteral("ProgressBar2"),
            QStringLiteral("EndTextMail"),
            QStringLiteral("ClearMail"),
            QStringLiteral("StopMail")};
}

} // namespace

LogPanel::LogPanel(LogKind kind, const QString& iniPath, UserDialogs* dialogs, Guard guard, const QFont& base,
                   QWidget* parent)
    : QGroupBox(parent)
    , m_kind(kind)
    , m_iniPath(iniPath)
    , m_dialogs(dialogs)
    , m_guard(std::move(guard))
{
    const LogNames names = namesOf(kind);
    setTitle(names.title);
    setObjectName(names.group);
    // The bold font is inherited by the children, so the loop below gives each control, except the
    // bar, the plain one.
    setFont(boldFont(base));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    m_path = named(new QLineEdit, names.path);
    m_path->setFixedWidth(417);
    m_choose = named(new QPushButton(QStringLiteral("...")), names.choose);
    m_choose->setFixedWidth(24);
    m_load = named(new QPushButton(QStringLiteral("Загрузить")), names.load);
    m_bar = named(new QProgressBar, names.bar);
    m_bar->setFixedHeight(9);
    m_bar->setTextVisible(false);
    // Thousandths: the importer sets bytesRead × 1000 / bytesTotal, so half a file shows 500.
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_stop = named(new QPushButton(QStringLiteral("Остановить")), names.stop);
    m_stop->setToolTip(QStringLiteral("Остановить загрузку (Esc): в базу ничего не будет записано"));
    // Stays off until setImporting(true).
    m_stop->setEnabled(false);
    m_last = named(new QLabel(QStringLiteral("Последняя запись:")), names.last);
    m_clear = named(new QPushButton(QStringLiteral("Очистить")), names.clear);
    for (QWidget* w : std::initializer_list<QWidget*>{m_path, m_choose, m_load, m_stop, m_last, m_clear})
        w->setFont(plainFont(base));
    // Row 0 holds the path, «...» and load; row 1 the bar across two columns and stop; row 2 the
    // last record and clear. Only column 0 stretches.
    grid->addWidget(m_path, 0, 0);
    grid->addWidget(m_choose, 0, 1);
    grid->addWidget(m_load, 0, 2);
    grid->addWidget(m_bar, 1, 0, 1, 2);
    grid->addWidget(m_stop, 1, 2);
    grid->addWidget(m_last, 2, 0, 1, 2);
    grid->addWidget(m_clear, 2, 2);
    grid->setColumnStretch(0, 1);

    connect(m_choose, &QPushButton::clicked, this, &LogPanel::chooseFile);
    // The kind goes with each signal, so one handler in the shell serves both panels.
    connect(m_load, &QPushButton::clicked, this, [this] { emit importRequested(m_kind); });
    connect(m_clear, &QPushButton::clicked, this, [this] { emit clearRequested(m_kind); });
    connect(m_stop, &QPushButton::clicked, this, &LogPanel::requestStop);
}

QString LogPanel::path() const
{
    return m_path->text();
}

void LogPanel::setPath(const QString& path)
{
    m_path->setText(path);
}

void LogPanel::setLastRecord(const QString& time)
{
    // An empty time leaves just the caption, as after clearing the log.
    m_last->setText(texts::kLastRecord + time);
}

void LogPanel::chooseFile()
{
    QString start = m_path->text().trimmed();
    // The neighbour's folder is the start only when this path is blank and the neighbour's is not.
    if (start.isEmpty() && m_neighbour && !m_neighbour->path().trimmed().isEmpty())
        start = QFileInfo(m_neighbour->path().trimmed()).absolutePath();
    const QString chosen = m_dialogs->chooseFileToOpen(texts::kChooseLogTitle, texts::kLogFilter, start);
    // A cancelled dialog changes neither the field nor the settings.
    if (chosen.isEmpty())
        return;
    m_path->setText(chosen);
    // The field shows the choice even if storing it fails; the guard reports that failure.
    m_guard([&] { Settings(m_iniPath).setLogPath(m_kind, chosen); });
}

void LogPanel::setImporting(bool importing)
{
    // Reset on both start and end, so a stop asked for in one import is not seen by the next.
    m_stopRequested = false;
    m_stop->setText(QStringLiteral("Остановить"));
    m_stop->setEnabled(importing);
    // The previous shortcut is deleted on every call, so at most one exists and none once
    // importing ends.
    delete m_escape;
    m_escape = nullptr;
    // On the window, not on the button: Esc stops the import wherever the
    // focus is, and the window's controls are switched off meanwhile.
    if (importing)
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), window(), this, &LogPanel::requestStop,
                                 Qt::WindowShortcut);
}

void LogPanel::requestStop()
{
    // A second press, or Esc after a stop was asked for, finds the button off and changes nothing.
    if (!m_stop->isEnabled())
        return;
    m_stopRequested = true;
    m_stop->setEnabled(false);
    m_stop->setText(QStringLiteral("Остановка…"));
}

} // namespace zarvum
