/*
 * Builds the settings page and moves its values between the controls and the settings file. The
 * two LogPanels, one per log kind, are created together and pointed at each other. loadLogs and
 * loadOptions fill the page from a Settings object, and storeAtClose hands back what is kept only
 * when the window closes. The resume method is written on each click of its buttons. The site list
 * is written on each focus loss from its editor, but only when its text differs from
 * m_siteListStored; writes made while the window runs go through m_guard with a Settings opened on
 * m_iniPath.
 */
#include "app/SettingsPage.h"

#include "app/LogPanel.h"
#include "app/PriceEdit.h"
#include "app/UserDialogs.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zarvum {

SettingsPage::SettingsPage(const QString& iniPath, const QString& filesInUse, UserDialogs* dialogs, Guard guard,
                           const QFont& base, QWidget* parent)
    : QWidget(parent)
    , m_iniPath(iniPath)
    , m_guard(std::move(guard))
{
    const QFont bold = boldFont(base);
    setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    // Both panels get the same settings file, dialogs and guard. Each is told of the other through
    // setNeighbour only after both exist, since neither could be named earlier.
    m_web = new LogPanel(LogKind::Web, iniPath, dialogs, m_guard, base);
    m_mail = new LogPanel(LogKind::Mail, iniPath, dialogs, m_guard, base);
    m_web->setNeighbour(m_mail);
    m_mail->setNeighbour(m_web);
    layout->addWidget(m_web);
    layout->addWidget(m_mail);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(6);

    // The frame is bold only for its title; the captions, units and edits inside are set back to
    // plain one by one below.
    auto* prices = named(new QGroupBox(QStringLiteral("Стоимость 1мб. в рублях")), QStringLiteral("GroupBox5"));
    prices->setFont(bold);
    auto* priceGrid = new QGridLayout(prices);
    priceGrid->setContentsMargins(6, 4, 6, 6);
    CenaInMb = named(new PriceEdit(QStringLiteral("Входящий трафик")), QStringLiteral("CenaInMb"));
    CenaOutMb = named(new PriceEdit(QStringLiteral("Исходящий трафик")), QStringLiteral("CenaOutMb"));
    int row = 0;
    // One grid row per price: caption in column 0, edit in column 1, unit in column 2. The row
    // counter gives 0 for incoming and 1 for outgoing.
    for (auto [caption, edit] : {std::pair{QStringLiteral("Входящий трафик:"), CenaInMb},
                                 std::pair{QStringLiteral("Исходящий трафик:"), CenaOutMb}}) {
        auto* label = new QLabel(caption);
        auto* unit = new QLabel(QStringLiteral("руб."));
        for (QWidget* w : std::initializer_list<QWidget*>{label, unit, edit})
            w->setFont(plainFont(base));
        edit->setFixedWidth(48);
        // Shown once the focus has settled, not in the middle of its change.
        connect(
            edit, &PriceEdit::refused, this, [dialogs](const QString& m) { dialogs->error(m); }, Qt::QueuedConnection);
        priceGrid->addWidget(label, row, 0);
        priceGrid->addWidget(edit, row, 1);
        priceGrid->addWidget(unit, row, 2);
        ++row;
    }
    // The empty fourth column takes all spare width, so the three filled columns stay packed at
    // the left of the frame.
    priceGrid->setColumnStretch(3, 1);
    leftColumn->addWidget(prices);

    auto* resume = named(new QGroupBox(QStringLiteral("Способ определения докачки:")), QStringLiteral("GroupBox3"));
    resume->setFont(bold);
    auto* resumeLayout = new QVBoxLayout(resume);
    resumeLayout->setContentsMargins(6, 4, 6, 6);
    RadioCheckNumber = named(new QRadioButton(QStringLiteral("Запоминать номер строки")),
                             QStringLiteral("RadioCheckNumber"));
    RadioCheckTime = named(new QRadioButton(QStringLiteral("Найти строку по дате и времени")),
                           QStringLiteral("RadioCheckTime"));
    for (QRadioButton* r : {RadioCheckNumber, RadioCheckTime}) {
        r->setFont(plainFont(base));
        resumeLayout->addWidget(r);
    }
    leftColumn->addWidget(resume);
    leftColumn->addStretch(1);
    lower->addLayout(leftColumn);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(3);
    CheckWereNo = named(new QCheckBox(QStringLiteral("Активен список нетарифицируемых сайтов (через ;)")),
                        QStringLiteral("CheckWereNo"));
    BlockSyte = named(new QPlainTextEdit, QStringLiteral("BlockSyte"));
    BlockSyte->setFont(bold);
    // The page watches the list's events itself; eventFilter turns a focus loss into
    // storeSiteList.
    BlockSyte->installEventFilter(this);
    rightColumn->addWidget(CheckWereNo);
    rightColumn->addWidget(BlockSyte, 1);
    lower->addLayout(rightColumn, 1);
    layout->addLayout(lower, 1);

    // An installed program keeps its files in the home folder, a portable one
    // beside itself: the administrator sees which ones this window uses.
    FilesInUse = named(new QLabel(filesInUse), QStringLiteral("FilesInUse"));
    FilesInUse->setFont(plainFont(base));
    FilesInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the window; the whole text stays in the tip.
    FilesInUse->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The tooltip is taken once here, so it holds the text passed in at construction.
    FilesInUse->setToolTip(FilesInUse->text());
    layout->addWidget(FilesInUse);

    // Both buttons share one handler, which reads resumeMethod(); whichever is clicked, the file
    // gets the state now shown.
    connect(RadioCheckNumber, &QRadioButton::clicked, this, &SettingsPage::storeResumeMethod);
    connect(RadioCheckTime, &QRadioButton::clicked, this, &SettingsPage::storeResumeMethod);
}

QString SettingsPage::priceInText() const
{
    return CenaInMb->priceText();
}

QString SettingsPage::priceOutText() const
{
    return CenaOutMb->priceText();
}

bool SettingsPage::siteListActive() const
{
    return CheckWereNo->isChecked();
}

QString SettingsPage::siteList() const
{
    return BlockSyte->toPlainText();
}

ResumeMethod SettingsPage::resumeMethod() const
{
    // Offset only when the row-number button is checked; with neither button checked this gives
    // Time.
    return RadioCheckNumber->isChecked() ? ResumeMethod::Offset : ResumeMethod::Time;
}

void SettingsPage::loadLogs(const Settings& settings)
{
    // Stored paths go in first, so the fallback below fills only panels whose path is blank or
    // spaces only.
    for (LogPanel* panel : {m_web, m_mail})
        panel->setPath(settings.logPath(panel->kind()));
    // A blank path falls back to where the server products are installed.
    // Every step goes on after a failure: the message is shown and the
    // window opens with the rest of its settings.
    m_guard([this] {
        if (m_web->path().trimmed().isEmpty())
            m_web->setPath(ReadRegistryString(QStringLiteral("HKEY_LOCAL_MACHINE"),
                                              QStringLiteral("SOFTWARE\\Kerio\\WinRoute"),
                                              QStringLiteral("InstallPath")));
        if (m_mail->path().trimmed().isEmpty())
            m_mail->setPath(ReadRegistryString(QStringLiteral("HKEY_LOCAL_MACHINE"),
                                               QStringLiteral("SOFTWARE\\Kerio\\MailServer"),
                                               QStringLiteral("DestPath")));
    });
    // Outside the guarded block, so the last-record times are shown even when the fallback lookup
    // failed.
    for (LogPanel* panel : {m_web, m_mail})
        panel->setLastRecord(settings.resumeState(panel->kind()).time);
}

void SettingsPage::loadOptions(const Settings& settings)
{
    if (settings.resumeMethod() == ResumeMethod::Offset)
        RadioCheckNumber->setChecked(true);
    else
        RadioCheckTime->setChecked(true);
    // Written back at once, so the file holds the method shown even when what was read was missing
    // or another value.
    storeResumeMethod();

    CheckWereNo->setChecked(settings.siteListActive());
    BlockSyte->setPlainText(settings.siteList());
    // The baseline is taken from the editor rather than from the settings, so it is the text
    // exactly as the editor will return it. Loading alone therefore never counts as a change.
    m_siteListStored = BlockSyte->toPlainText();
    CenaInMb->setPriceText(settings.priceInText());
    CenaOutMb->setPriceText(settings.priceOutText());
}

void SettingsPage::storeAtClose(Settings& settings)
{
    // Closing takes the focus from the list, which stores it; stored here
    // instead, a failure is told once, with the rest of what closing keeps.
    if (BlockSyte->hasFocus() && BlockSyte->toPlainText() != m_siteListStored) {
        m_siteListStored = BlockSyte->toPlainText();
        settings.setSiteList(m_siteListStored);
    }
    // These three values are written on every close, changed or not; the site list above is
    // written only when it differs from the last stored text.
    settings.setPriceInText(CenaInMb->priceText());
    settings.setPriceOutText(CenaOutMb->priceText());
    settings.setSiteListActive(CheckWereNo->isChecked());
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only BlockSyte is filtered here. The event is then passed on unchanged, so the editor still
    // handles its own focus loss.
    if (watched == BlockSyte && event->type() == QEvent::FocusOut)
        storeSiteList();
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::storeSiteList()
{
    // Unchanged text writes nothing. Repeated focus changes with an unwritable file therefore give
    // one message, not one per change.
    if (BlockSyte->toPlainText() == m_siteListStored)
        return;
    // The baseline moves before the write. A failed write is therefore not retried on the next
    // focus loss, only after a further edit.
    m_siteListStored = BlockSyte->toPlainText();
    m_guard([this] { Settings(m_iniPath).setSiteList(m_siteListStored); });
}

void SettingsPage::storeResumeMethod()
{
    // A Settings is opened on m_iniPath for this one write, so the page keeps no Settings object
    // of its own between loads.
    m_guard([this] { Settings(m_iniPath).setResumeMethod(resumeMethod()); });
}

} // namespace zarvum
