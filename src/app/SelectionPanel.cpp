/*
 * Builds the side panel where the reader picks a report: the period, the log kind, the users and
 * the detail sections, and whether charts are drawn. Any change of a date or of the kind rebuilds
 * both lists through refreshLists(): the users come from the database for that period, and the
 * section marks come from the settings file for that kind. Section marks and the charts switch are
 * written back to the settings file as soon as the reader changes them. selection() gathers the
 * current choices into a ReportRequest when CreateResult asks for a report. Database and settings
 * calls run inside m_guard.
 */
#include "app/SelectionPanel.h"

#include "app/DateField.h"
#include "app/UserDialogs.h"
#include "app/WindowTexts.h"
#include "reports/Reports.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>

namespace zarvum {

namespace {

// The start of the period until the settings file says otherwise.
const QDate kDesignStartDate(2003, 1, 1);
// The end of the period until load() sets it to today.
const QDate kDesignEndDate(2006, 3, 10);

// The locale's short date format with a four-digit year: a two-digit year
// would read back in the wrong century.
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A format that already has "yyyy" is left alone, because replacing its "yy" would give
    // "yyyyyyyy". "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The caption of a list with its two switches, «Отметить все» and «Снять все отметки».
QHBoxLayout* listHeader(QLabel*& label, const QString& caption, const QString& name, QCheckBox*& all,
                        const QString& allName, QCheckBox*& none, const QString& noneName)
{
    // The label takes all spare width (stretch 1), so the two switches sit at the right edge of
    // the row.
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    label = named(new QLabel(caption), name);
    all = named(new QCheckBox, allName);
    none = named(new QCheckBox, noneName);
    // The "all" switch always shows checked and the "none" switch always unchecked; the click
    // handlers put them back after each click, so each acts as a button.
    all->setChecked(true);
    all->setToolTip(QStringLiteral("Отметить все"));
    none->setToolTip(QStringLiteral("Снять все отметки"));
    row->addWidget(label, 1);
    row->addWidget(all);
    row->addWidget(none);
    return row;
}

} // namespace

SelectionPanel::SelectionPanel(const QString& iniPath, Database& database, UserDialogs* dialogs, Guard guard,
                               const QFont& base, QWidget* parent)
    : QWidget(parent)
    , m_iniPath(iniPath)
    , m_database(database)
    , m_dialogs(dialogs)
    , m_guard(std::move(guard))
{
    const QFont bold = boldFont(base);
    // The panel has a fixed width; long user names are cut off and shown in full in their tool
    // tips.
    setFixedWidth(150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    GroupBox4 = named(new QGroupBox(QStringLiteral("Период отчета:")), QStringLiteral("GroupBox4"));
    GroupBox4->setFont(bold);
    auto* period = new QVBoxLayout(GroupBox4);
    period->setContentsMargins(5, 4, 5, 5);
    period->setSpacing(3);
    const QString format = shortDateFormat();
    StartDate = named(new DateField(QStringLiteral("Начало периода"), kDesignStartDate), QStringLiteral("StartDate"));
    EndDate = named(new DateField(QStringLiteral("Конец периода"), kDesignEndDate), QStringLiteral("EndDate"));
    SelectMount = named(new QPushButton(QStringLiteral("Выбрать")), QStringLiteral("SelectMount"));
    for (QWidget* w : std::initializer_list<QWidget*>{StartDate, EndDate, SelectMount}) {
        w->setFont(plainFont(base));
        period->addWidget(w);
    }
    for (DateField* d : {StartDate, EndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(format);
        // A date typed digit by digit is one change, not one per key: each
        // change queries the database for the user list.
        d->setKeyboardTracking(false);
        // Shown once the focus has settled, not in the middle of its change.
        connect(
            d, &DateField::refused, this, [this](const QString& m) { m_dialogs->error(m); }, Qt::QueuedConnection);
    }

    PopupMounth = named(new QMenu(this), QStringLiteral("PopupMounth"));
    for (int i = 0; i < 12; ++i) {
        // Each item's object name is "N" followed by the month number, 1 to 12; the lambda
        // captures the month by value.
        QAction* item = PopupMounth->addAction(texts::kMonthCaptions[i]);
        item->setObjectName(QStringLiteral("N%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, month = i + 1] { chooseMonth(month); });
    }
    layout->addWidget(GroupBox4);

    RadioGroup1 = named(new QGroupBox(QStringLiteral("Тип отчета:")), QStringLiteral("RadioGroup1"));
    RadioGroup1->setFont(bold);
    auto* type = new QVBoxLayout(RadioGroup1);
    type->setContentsMargins(5, 4, 5, 4);
    type->setSpacing(2);
    RadioHttp = named(new QRadioButton(QStringLiteral("Winroute")), QStringLiteral("RadioHttp"));
    RadioMail = named(new QRadioButton(QStringLiteral("Mail server")), QStringLiteral("RadioMail"));
    RadioHttp->setChecked(true);
    type->addWidget(RadioHttp);
    type->addWidget(RadioMail);
    layout->addWidget(RadioGroup1);

    layout->addLayout(listHeader(Label3, QStringLiteral("Пользователи :"), QStringLiteral("Label3"), CheckAllUser,
                                 QStringLiteral("CheckAllUser"), UnCheckAllUser, QStringLiteral("UnCheckAllUser")));
    CheckUsers = named(new QListWidget, QStringLiteral("CheckUsers"));
    layout->addWidget(CheckUsers, 1);

    layout->addLayout(listHeader(Label2, QStringLiteral("Детализация :"), QStringLiteral("Label2"), CheckAllDetal,
                                 QStringLiteral("CheckAllDetal"), UnCheckAllDetal, QStringLiteral("UnCheckAllDetal")));
    CheckDetal = named(new QListWidget, QStringLiteral("CheckDetal"));
    CheckDetal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CheckDetal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // These items only give the list a row to measure for its fixed height. refreshLists()
    // replaces them with the sections of the chosen kind.
    for (const QString& caption : texts::kMailSections) {
        auto* item = new QListWidgetItem(caption, CheckDetal);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Makes the list exactly four rows high with its scroll bars off. With 17-pixel rows and a
    // 1-pixel frame the height is 4*17 + 2 + 2 = 72.
    CheckDetal->setFixedHeight(4 * CheckDetal->sizeHintForRow(0) + 2 * CheckDetal->frameWidth() + 2);
    layout->addWidget(CheckDetal);
    CheckCharts = named(new QCheckBox(QStringLiteral("Графики")), QStringLiteral("CheckCharts"));
    CheckCharts->setToolTip(QStringLiteral("Графики по дням и по пользователям над таблицами сводного отчёта"));
    layout->addWidget(CheckCharts);

    CreateResult = named(new QPushButton(QStringLiteral("Сформировать")), QStringLiteral("CreateResult"));
    CreateResult->setFont(bold);
    layout->addWidget(CreateResult);

    connect(StartDate, &QDateEdit::dateChanged, this, &SelectionPanel::refreshLists);
    connect(EndDate, &QDateEdit::dateChanged, this, &SelectionPanel::refreshLists);
    // Clicking the button that is already checked also rebuilds the lists.
    connect(RadioHttp, &QRadioButton::clicked, this, &SelectionPanel::refreshLists);
    connect(RadioMail, &QRadioButton::clicked, this, &SelectionPanel::refreshLists);
    connect(SelectMount, &QPushButton::clicked, this, &SelectionPanel::pickMonth);
    // The list of users has no itemChanged handler, so checking users is never stored.
    connect(CheckAllUser, &QCheckBox::clicked, this, &SelectionPanel::checkAllUsers);
    connect(UnCheckAllUser, &QCheckBox::clicked, this, &SelectionPanel::uncheckAllUsers);
    connect(CheckAllDetal, &QCheckBox::clicked, this, &SelectionPanel::checkAllSections);
    // clicked comes only from the reader, so setChecked() in load() does not write the value
    // straight back.
    connect(CheckCharts, &QCheckBox::clicked, this,
            [this](bool on) { m_guard([&] { Settings(m_iniPath).setCharts(on); }); });
    connect(UnCheckAllDetal, &QCheckBox::clicked, this, &SelectionPanel::uncheckAllSections);
    // Only the user's changes reach the handler: the panel blocks the list's
    // signals while it sets marks itself.
    connect(CheckDetal, &QListWidget::itemChanged, this, &SelectionPanel::storeSections);
    // Clicking the button only emits the signal; the report itself is built by whoever receives
    // it.
    connect(CreateResult, &QPushButton::clicked, this, &SelectionPanel::createReportRequested);
}

LogKind SelectionPanel::kind() const
{
    return RadioMail->isChecked() ? LogKind::Mail : LogKind::Web;
}

QDate SelectionPanel::startDate() const
{
    return StartDate->date();
}

ReportRequest SelectionPanel::selection() const
{
    ReportRequest request;
    request.kind = kind();
    request.start = StartDate->date();
    request.end = EndDate->date();
    for (int i = 0; i < CheckUsers->count(); ++i) {
        if (CheckUsers->item(i)->checkState() == Qt::Checked)
            request.users << CheckUsers->item(i)->text();
    }
    // Only the first four rows count, because the request has four section flags. Rows past the
    // list's end stay at the request's default.
    for (int i = 0; i < 4 && i < CheckDetal->count(); ++i)
        request.sections[size_t(i)] = CheckDetal->item(i)->checkState() == Qt::Checked;
    request.locale = QLocale();
    request.charts = CheckCharts->isChecked();
    return request;
}

void SelectionPanel::load(const Settings& settings)
{
    {
        // EndDate's signals are blocked here, so setting today's date does not rebuild the lists.
        // load() never calls refreshLists() itself.
        const QSignalBlocker blocker(EndDate);
        EndDate->setDate(QDate::currentDate());
    }
    CheckCharts->setChecked(settings.charts());
    // A damaged start date is named; the period keeps its default start.
    m_guard([&] {
        if (const std::optional<QDate> date = settings.startDate()) {
            const QSignalBlocker blocker(StartDate);
            StartDate->setDate(*date);
        }
    });
}

void SelectionPanel::refreshLists()
{
    const LogKind kind = this->kind();
    // Without this block, clearing the list and adding each item would reach storeSections()
    // mid-rebuild. After the first item it would store [first mark, false, false, false] and lose
    // the other marks.
    const QSignalBlocker blocker(CheckDetal);
    CheckUsers->clear();
    CheckDetal->clear();

    QStringList users;
    // The list of users is left empty when the guarded query assigns nothing.
    m_guard([&] { users = selectionUsers(m_database, kind, StartDate->date(), EndDate->date()); });
    for (const QString& user : users) {
        auto* item = new QListWidgetItem(user, CheckUsers);
        // A long mailbox is wider than the list.
        item->setToolTip(user);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every user starts checked after each rebuild, so earlier unchecks are lost when the
        // period or the kind changes.
        item->setCheckState(Qt::Checked);
    }

    const QStringList& sections = kind == LogKind::Mail ? texts::kMailSections : texts::kWebSections;
    // The stored marks of the kind now chosen: switching Web and Mail shows each kind's own marks.
    const std::array<bool, 4> marked = Settings(m_iniPath).reportSections(kind);
    for (int i = 0; i < sections.size(); ++i) {
        auto* item = new QListWidgetItem(sections[i], CheckDetal);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(marked[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
}

void SelectionPanel::pickMonth()
{
    m_dialogs->popUp(*PopupMounth, SelectMount->mapToGlobal(QPoint(4, SelectMount->height())));
    // chooseMonth() blocks the date signals, so the lists are rebuilt here, once, after popUp()
    // returns. They are rebuilt even when no month was picked.
    refreshLists();
}

void SelectionPanel::chooseMonth(int month)
{
    // Both dates in the year of the end date, read before it changes.
    const int year = EndDate->date().year();
    // February with an end date in 2024 gives 2024-02-01 to 2024-02-01 + 28 days = 2024-02-29.
    const QDate first(year, month, 1);
    // Both dates change under blocked signals, so no rebuild runs with only one of them moved. For
    // example, a new start could briefly lie after the old end.
    const QSignalBlocker startBlocker(StartDate);
    const QSignalBlocker endBlocker(EndDate);
    StartDate->setDate(first);
    EndDate->setDate(first.addDays(first.daysInMonth() - 1));
}

void SelectionPanel::checkAllUsers()
{
    // Puts the switch back to checked after the reader's click turned it off.
    CheckAllUser->setChecked(true);
    for (int i = 0; i < CheckUsers->count(); ++i)
        CheckUsers->item(i)->setCheckState(Qt::Checked);
}

void SelectionPanel::uncheckAllUsers()
{
    // Puts the switch back to unchecked after the reader's click turned it on.
    UnCheckAllUser->setChecked(false);
    for (int i = 0; i < CheckUsers->count(); ++i)
        CheckUsers->item(i)->setCheckState(Qt::Unchecked);
}

void SelectionPanel::checkAllSections()
{
    CheckAllDetal->setChecked(true);
    {
        // Blocked so that storeSections() runs once, after all rows are set, rather than once per
        // row.
        const QSignalBlocker blocker(CheckDetal);
        for (int i = 0; i < CheckDetal->count(); ++i)
            CheckDetal->item(i)->setCheckState(Qt::Checked);
    }
    storeSections();
}

void SelectionPanel::uncheckAllSections()
{
    UnCheckAllDetal->setChecked(false);
    {
        const QSignalBlocker blocker(CheckDetal);
        for (int i = 0; i < CheckDetal->count(); ++i)
            CheckDetal->item(i)->setCheckState(Qt::Unchecked);
    }
    storeSections();
}

void SelectionPanel::storeSections()
{
    const LogKind kind = this->kind();
    // Marks for rows the list lacks are stored as false.
    std::array<bool, 4> sections{};
    for (int i = 0; i < 4 && i < CheckDetal->count(); ++i)
        sections[size_t(i)] = CheckDetal->item(i)->checkState() == Qt::Checked;
    // Stored under the kind chosen now, the same kind refreshLists() read them for.
    m_guard([&] { Settings(m_iniPath).setReportSections(kind, sections); });
}

} // namespace zarvum
