/*
 * Builds the whole main window in one class: the selection column, the report view with its
 * history buttons, and the settings page, with each control wired to a handler. FormCreate fills
 * the controls from the settings file and a registry fallback, then shows the home page and fills
 * the user and section lists; closeEvent writes the remaining settings through FormClose. Reports
 * come from m_summaryBuilder and m_detailBuilder, fed with the request currentRequest() gathers,
 * and are framed, shown and recorded in m_history; links in a shown page lead back to the detail
 * builder. Imports keep the window drawing by processing events from their progress callback, and
 * exports by running on a worker thread. Work that can fail runs through guarded, which shows the
 * message and returns false.
 */
#include "app/TForm1.h"

#include "app/ChartPainter.h"
#include "app/DateField.h"
#include "app/PriceEdit.h"
#include "app/UserDialogs.h"
#include "common/Error.h"
#include "common/Numbers.h"
#include "export/ReportExport.h"
#include "import/LogImport.h"
#include "reports/Charts.h"
#include "reports/Reports.h"
#include "settings/IniFile.h"
#include "store/Database.h"
#include "viewer/PageFrame.h"
#include "viewer/ViewMarkup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace zarvum {

namespace {

// Section of the settings file for the keys this window writes itself.
const QString kSetup = QStringLiteral("setup");
// Prefix of the last-record labels; a cleared log shows the prefix alone.
const QString kLastRecord = QStringLiteral("Последняя запись в базу: ");
const QString kResumeQuestion = QStringLiteral("Выполнить докачку соответственно выбранному типу?");
const QString kPrintQuestion = QStringLiteral("Вывести данные на принтер по умолчанию ?");
const QString kChooseLogTitle = QStringLiteral("Выберите файл с объявлениями");
const QString kLogFilter = QStringLiteral("*.log (*.log);;Все файлы (*)");

// The start of the period until the settings file says otherwise.
const QDate kDesignStartDate(2003, 1, 1);
const QDate kDesignEndDate(2006, 3, 10);

// Four section captions per kind. A caption's index is the key its tick is stored under, so
// reordering these lists would move stored ticks to other sections.
const QStringList kWebSections = {QStringLiteral("User трафик"), QStringLiteral("IP трафик"), QStringLiteral("Сводные итоги"),
                                  QStringLiteral("Лидеры посещений")};
const QStringList kMailSections = {QStringLiteral("Входящая почта"), QStringLiteral("Исходящая почта"),
                                   QStringLiteral("Исходящая по IP"), QStringLiteral("Сводные итоги")};
// Menu captions; entry i opens month i+1 through the handler table in buildSelectionPanel.
const QStringList kMonthCaptions = {QStringLiteral("январь"), QStringLiteral("февраль"), QStringLiteral("март"),
                                    QStringLiteral("апрель"), QStringLiteral("май"), QStringLiteral("июнь"),
                                    QStringLiteral("июль"), QStringLiteral("август"), QStringLiteral("сеньтябрь"),
                                    QStringLiteral("октябрь"), QStringLiteral("ноябрь"), QStringLiteral("декабрь")};

// The locale's short date format with a four-digit year: a two-digit year
// would read back in the wrong century.
QString shortDateFormat()
{
    // A short format such as dd.MM.yy becomes dd.MM.yyyy; a format that already holds yyyy comes
    // back as it is.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// A stored start date: the short date format, the locale's own short format,
// or day.month.year as older settings files hold it.
QDate parseStoredDate(const QString& text)
{
    const QLocale locale;
    // Formats are tried in order and the first valid date wins, always on the trimmed text. An
    // invalid QDate comes back when none fits, which FormCreate reports.
    for (const QString& format : {shortDateFormat(), locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dd.MM.yyyy"),
                                  QStringLiteral("d.M.yyyy")}) {
        const QDate date = locale.toDate(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    return {};
}

QString iniSectionOf(LogKind kind)
{
    // Separate settings sections per kind, so the web and mail reports keep their own section
    // ticks.
    return kind == LogKind::Mail ? QStringLiteral("CheckDetalMail") : QStringLiteral("CheckDetalHTTP");
}

// Sets the object name and returns the same pointer, so a widget is made and named in one
// expression. choosePath uses these names as settings keys.
template <class T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

// The wait cursor while a handler keeps the window from the event loop (a
// large page is queried and laid out in one go); the arrow with an hourglass
// while the window still answers (an import).
class BusyCursor {
public:
    // Each BusyCursor pushes one override cursor and its destructor pops it, so nested ones
    // restore in order. Copying is deleted so one push is never popped twice.
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor) { QApplication::setOverrideCursor(shape); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Explicitly not bold, so that a control inside a bold frame stays plain.
QFont plainFont(QFont font)
{
    font.setBold(false);
    return font;
}

} // namespace

// The builders start as the library's summary and detail functions, and reports are built only
// through these members. The database opened from databasePath is owned here. buildControls must
// run before FormCreate, which fills the controls it creates.
TForm1::TForm1(const QString& iniPath, const QString& databasePath, UserDialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_iniPath(iniPath), m_database(std::make_unique<Database>(databasePath)), m_dialogs(dialogs),
      m_summaryBuilder(&buildSummaryBody), m_detailBuilder(&buildDetailBody)
{
    setObjectName(QStringLiteral("Form1"));
    buildControls();
    FormCreate();
}

TForm1::~TForm1() = default;

// ---------------------------------------------------------------- controls

void TForm1::buildControls()
{
    setWindowTitle(QStringLiteral("Программа загрузки и анализа лог файлов Zedezi.  v 1.6."));
    // A dialog-style frame with a title and close button only, with no minimize or maximize
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    silver.setColor(QPalette::Button, QColor(0xd4, 0xd0, 0xc8));
    // The style's grey for switched-off captions is nearly the silver itself:
    // during an import the captions of the radio buttons would vanish.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        silver.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    setPalette(silver);
    setAutoFillBackground(true);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(6);
    root->addWidget(buildSelectionPanel());

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    PageControl1 = named(new QTabWidget, QStringLiteral("PageControl1"));
    PageControl1->tabBar()->setFont(boldFont(font));

    TabSheet1 = named(new QWidget, QStringLiteral("TabSheet1"));
    auto* viewLayout = new QVBoxLayout(TabSheet1);
    viewLayout->setContentsMargins(2, 2, 2, 2);
    WebBrowser = named(new QTextBrowser, QStringLiteral("WebBrowser"));
    // The view never follows a link itself; anchorClicked below handles every click.
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);
    // The page's own style sheet asks for blue links without underline; the
    // view's default says so too, for the links that style does not reach.
    WebBrowser->document()->setDefaultStyleSheet(QStringLiteral("a { color: blue; text-decoration: none; }"));
    // The report view stays black on white regardless of the silver window palette.
    QPalette white = WebBrowser->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    WebBrowser->setPalette(white);
    viewLayout->addWidget(WebBrowser);
    PageControl1->addTab(TabSheet1, QStringLiteral("Результаты анализа"));

    TabSheet2 = buildSettingsPage();
    PageControl1->addTab(TabSheet2, QStringLiteral("Настройки"));

    // The history buttons sit above the pages, on the right of the tabs.
    auto* corner = new QWidget;
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 0, 2);
    cornerLayout->setSpacing(2);
    BitAbout = named(new QPushButton(QStringLiteral("Главная")), QStringLiteral("BitAbout"));
    BackHist = named(new QPushButton(QStringLiteral("назад")), QStringLiteral("BackHist"));
    GoHist = named(new QPushButton(QStringLiteral("вперед")), QStringLiteral("GoHist"));
    for (QPushButton* b : {BitAbout, BackHist, GoHist}) {
        b->setFont(boldFont(font));
        // The history buttons never take the keyboard focus, so clicking them leaves the focus
        // where it was.
        b->setFocusPolicy(Qt::NoFocus);
        cornerLayout->addWidget(b);
    }
    PageControl1->setCornerWidget(corner, Qt::TopRightCorner);
    right->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    // Empty until the pointer rests on a link.
    Label1 = named(new QLabel, QStringLiteral("Label1"));
    QFont statusFont = boldFont(font);
    statusFont.setPointSize(10);
    Label1->setFont(statusFont);
    // As wide as the line allows beside the buttons, up to 473 pixels.
    Label1->setMaximumWidth(473);
    Label1->setMinimumWidth(0);
    // The Ignored width policy lets the label shrink to nothing beside the buttons instead of
    // widening the fixed-size window.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Plain text, so an href shown here is never read as markup.
    Label1->setTextFormat(Qt::PlainText);
    ButtonPrint = named(new QPushButton(QStringLiteral("Печать")), QStringLiteral("ButtonPrint"));
    ButtonPrint->setFont(boldFont(font));
    bottom->addWidget(Label1, 1);
    ButtonSaveReport = named(new QPushButton(QStringLiteral("Сохранить отчёт…")), QStringLiteral("ButtonSaveReport"));
    ButtonSaveReport->setFont(boldFont(font));
    bottom->addWidget(ButtonSaveReport);
    bottom->addWidget(ButtonPrint);
    right->addLayout(bottom);
    root->addLayout(right, 1);

    connect(BitAbout, &QPushButton::clicked, this, &TForm1::BitAboutClick);
    connect(BackHist, &QPushButton::clicked, this, &TForm1::BackHistClick);
    connect(GoHist, &QPushButton::clicked, this, &TForm1::GoHistClick);
    connect(ButtonPrint, &QPushButton::clicked, this, &TForm1::ButtonPrintClick);
    connect(ButtonSaveReport, &QPushButton::clicked, this, &TForm1::ButtonSaveReportClick);
    // The view never navigates by itself: a followed link goes straight to the
    // drill-down handler with its code and value.
    connect(WebBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // An href that parseHref cannot read gives an empty optional, and the click then does
        // nothing.
        if (const std::optional<Link> link = parseHref(url.toString(QUrl::FullyEncoded)))
            WebBrowserDocumentComplete(*link);
    });
    connect(WebBrowser, &QTextBrowser::highlighted, this,
            [this](const QUrl& url) { WebBrowserStatusTextChange(url.toString(QUrl::FullyEncoded)); });

    // One fixed size, opened centred on the primary screen's free area; without a primary screen
    // the window stays where it was placed.
    setFixedSize(782, 553);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget* TForm1::buildSelectionPanel()
{
    const QFont bold = boldFont(font());
    auto* panel = new QWidget;
    panel->setFixedWidth(150);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    GroupBox4 = named(new QGroupBox(QStringLiteral("Период отчета:")), QStringLiteral("GroupBox4"));
    GroupBox4->setFont(bold);
    auto* period = new QVBoxLayout(GroupBox4);
    period->setContentsMargins(5, 4, 5, 5);
    period->setSpacing(3);
    // Both date editors show the four-digit-year format that FormClose writes and parseStoredDate
    // tries first.
    const QString format = shortDateFormat();
    StartDate = named(new DateField(QStringLiteral("Начало периода"), kDesignStartDate), QStringLiteral("StartDate"));
    EndDate = named(new DateField(QStringLiteral("Конец периода"), kDesignEndDate), QStringLiteral("EndDate"));
    SelectMount = named(new QPushButton(QStringLiteral("Выбрать")), QStringLiteral("SelectMount"));
    for (QWidget* w : std::initializer_list<QWidget*>{StartDate, EndDate, SelectMount}) {
        w->setFont(plainFont(font()));
        period->addWidget(w);
    }
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(format);
        // A date typed digit by digit is one change, not one per key: each
        // change queries the database for the user list.
        d->setKeyboardTracking(false);
        // Queued like the price editors' messages, so the dialog opens after the refusing editor
        // has finished its event.
        connect(static_cast<DateField*>(d), &DateField::refused, this, [this](const QString& m) { m_dialogs->error(m); }, Qt::QueuedConnection);
    }

    PopupMounth = named(new QMenu(this), QStringLiteral("PopupMounth"));
    // Entry i of this table answers menu item i, named N(i+1); each of the twelve handlers calls
    // setMonth with its month number.
    const std::array<void (TForm1::*)(), 12> monthHandlers = {
        &TForm1::N1Click, &TForm1::N2Click, &TForm1::N3Click, &TForm1::N4Click, &TForm1::N5Click, &TForm1::N6Click,
        &TForm1::N7Click, &TForm1::N8Click, &TForm1::N9Click, &TForm1::N10Click, &TForm1::N11Click, &TForm1::N12Click};
    for (int i = 0; i < 12; ++i) {
        QAction* item = PopupMounth->addAction(kMonthCaptions[i]);
        item->setObjectName(QStringLiteral("N%1").arg(i + 1));
        connect(item, &QAction::triggered, this, monthHandlers[i]);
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

    // Builds one row holding a caption with its tick-all and untick-all boxes. Tick-all starts
    // checked and untick-all unchecked, and the reference parameters fill the member pointers.
    auto listHeader = [this, layout](QLabel*& label, const QString& caption, const QString& name, QCheckBox*& all,
                                     const QString& allName, QCheckBox*& none, const QString& noneName) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        label = named(new QLabel(caption), name);
        all = named(new QCheckBox, allName);
        none = named(new QCheckBox, noneName);
        all->setChecked(true);
        all->setToolTip(QStringLiteral("Отметить все"));
        none->setToolTip(QStringLiteral("Снять все отметки"));
        row->addWidget(label, 1);
        row->addWidget(all);
        row->addWidget(none);
        layout->addLayout(row);
        Q_UNUSED(this);
    };

    listHeader(Label3, QStringLiteral("Пользователи :"), QStringLiteral("Label3"), CheckAllUser, QStringLiteral("CheckAllUser"),
               UnCheckAllUser, QStringLiteral("UnCheckAllUser"));
    CheckUsers = named(new QListWidget, QStringLiteral("CheckUsers"));
    layout->addWidget(CheckUsers, 1);

    listHeader(Label2, QStringLiteral("Детализация :"), QStringLiteral("Label2"), CheckAllDetal, QStringLiteral("CheckAllDetal"),
               UnCheckAllDetal, QStringLiteral("UnCheckAllDetal"));
    CheckDetal = named(new QListWidget, QStringLiteral("CheckDetal"));
    CheckDetal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CheckDetal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The four mail captions are placed only so the row height below can be measured;
    // RefreshSelectionLists replaces them with the sections of the current kind.
    for (const QString& caption : kMailSections) {
        auto* item = new QListWidgetItem(caption, CheckDetal);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Four rows, both frame edges and two pixels, so all four sections show with both scroll bars
    // off. For 16-pixel rows and a 1-pixel frame that is 64 + 2 + 2 = 68.
    CheckDetal->setFixedHeight(4 * CheckDetal->sizeHintForRow(0) + 2 * CheckDetal->frameWidth() + 2);
    layout->addWidget(CheckDetal);
    CheckCharts = named(new QCheckBox(QStringLiteral("Графики")), QStringLiteral("CheckCharts"));
    CheckCharts->setToolTip(QStringLiteral("Графики по дням и по пользователям над таблицами сводного отчёта"));
    layout->addWidget(CheckCharts);

    CreateResult = named(new QPushButton(QStringLiteral("Сформировать")), QStringLiteral("CreateResult"));
    CreateResult->setFont(bold);
    layout->addWidget(CreateResult);

    // Each date change or radio click rebuilds both lists: the users depend on the period and the
    // kind, the sections on the kind.
    connect(StartDate, &QDateEdit::dateChanged, this, &TForm1::RefreshCheckList);
    connect(EndDate, &QDateEdit::dateChanged, this, &TForm1::RefreshCheckList);
    connect(RadioHttp, &QRadioButton::clicked, this, &TForm1::RefreshCheckList);
    connect(RadioMail, &QRadioButton::clicked, this, &TForm1::RefreshCheckList);
    connect(SelectMount, &QPushButton::clicked, this, &TForm1::SelectMountClick);
    connect(CheckAllUser, &QCheckBox::clicked, this, &TForm1::SelectUser);
    connect(UnCheckAllUser, &QCheckBox::clicked, this, &TForm1::UnSelectUser);
    connect(CheckAllDetal, &QCheckBox::clicked, this, &TForm1::SelectDetal);
    connect(CheckCharts, &QCheckBox::clicked, this, [this](bool on) {
        // Stored as 1 or 0 at once; FormCreate ticks the box only for 1.
        guarded([&] { WriteIniString(m_iniPath, kSetup, QStringLiteral("Charts"), on ? QStringLiteral("1") : QStringLiteral("0")); });
    });
    connect(UnCheckAllDetal, &QCheckBox::clicked, this, &TForm1::UnSelectDetal);
    // Only the user's changes reach the handler: the window blocks the list's
    // signals while it sets marks itself.
    connect(CheckDetal, &QListWidget::itemChanged, this, &TForm1::CheckDetalClickCheck);
    connect(CreateResult, &QPushButton::clicked, this, &TForm1::CreateResultClick);
    return panel;
}

QWidget* TForm1::buildSettingsPage()
{
    const QFont bold = boldFont(font());
    auto* page = named(new QWidget, QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto logGroup = [&](const QString& title, const QString& groupName, QLineEdit*& path, const QString& pathName,
                        QPushButton*& choose, const QString& chooseName, QPushButton*& load, const QString& loadName,
                        QProgressBar*& bar, const QString& barName, QLabel*& last, const QString& lastName,
                        QPushButton*& clear, const QString& clearName) {
        auto* group = named(new QGroupBox(title), groupName);
        group->setFont(bold);
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(6, 4, 6, 6);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(3);
        path = named(new QLineEdit, pathName);
        path->setFixedWidth(417);
        choose = named(new QPushButton(QStringLiteral("...")), chooseName);
        choose->setFixedWidth(24);
        load = named(new QPushButton(QStringLiteral("Загрузить")), loadName);
        bar = named(new QProgressBar, barName);
        bar->setFixedHeight(9);
        bar->setTextVisible(false);
        bar->setRange(0, 1000);
        bar->setValue(0);
        last = named(new QLabel(QStringLiteral("Последняя запись:")), lastName);
        clear = named(new QPushButton(QStringLiteral("Очистить")), clearName);
        for (QWidget* w : std::initializer_list<QWidget*>{path, choose, load, last, clear})
            w->setFont(plainFont(font()));
        grid->addWidget(path, 0, 0);
        grid->addWidget(choose, 0, 1);
        grid->addWidget(load, 0, 2);
        grid->addWidget(bar, 1, 0, 1, 2);
        grid->addWidget(last, 2, 0, 1, 2);
        grid->addWidget(clear, 2, 2);
        grid->setColumnStretch(0, 1);
        layout->addWidget(group);
    };
    logGroup(QStringLiteral("Zedezi Winroute Firewall 6.X"), QStringLiteral("GroupBox2"), PatchHttp, QStringLiteral("PatchHttp"),
             SelPatchHttp, QStringLiteral("SelPatchHttp"), LoadHttp, QStringLiteral("LoadHttp"), ProgressBar1,
             QStringLiteral("ProgressBar1"), EndTextHttp, QStringLiteral("EndTextHttp"), ClearWinroute,
             QStringLiteral("ClearWinroute"));
    logGroup(QStringLiteral("Zedezi Mail Server 6.X"), QStringLiteral("GroupBox1"), PatchMail, QStringLiteral("PatchMail"),
             SelPatchMail, QStringLiteral("SelPatchMail"), LoadMail, QStringLiteral("LoadMail"), ProgressBar2,
             QStringLiteral("ProgressBar2"), EndTextMail, QStringLiteral("EndTextMail"), ClearMail, QStringLiteral("ClearMail"));

    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(6);

    auto* prices = named(new QGroupBox(QStringLiteral("Стоимость 1мб. в рублях")), QStringLiteral("GroupBox5"));
    prices->setFont(bold);
    auto* priceGrid = new QGridLayout(prices);
    priceGrid->setContentsMargins(6, 4, 6, 6);
    CenaInMb = named(new PriceEdit(QStringLiteral("Входящий трафик")), QStringLiteral("CenaInMb"));
    CenaOutMb = named(new PriceEdit(QStringLiteral("Исходящий трафик")), QStringLiteral("CenaOutMb"));
    int row = 0;
    for (auto [caption, edit] : {std::pair{QStringLiteral("Входящий трафик:"), CenaInMb},
                                 std::pair{QStringLiteral("Исходящий трафик:"), CenaOutMb}}) {
        auto* label = new QLabel(caption);
        auto* unit = new QLabel(QStringLiteral("руб."));
        for (QWidget* w : std::initializer_list<QWidget*>{label, unit, edit})
            w->setFont(plainFont(font()));
        edit->setFixedWidth(48);
        connect(edit, &PriceEdit::refused, this, [this](const QString& m) { m_dialogs->error(m); }, Qt::QueuedConnection);
        priceGrid->addWidget(label, row, 0);
        priceGrid->addWidget(edit, row, 1);
        priceGrid->addWidget(unit, row, 2);
        ++row;
    }
    priceGrid->setColumnStretch(3, 1);
    leftColumn->addWidget(prices);

    auto* resume = named(new QGroupBox(QStringLiteral("Способ определения докачки:")), QStringLiteral("GroupBox3"));
    resume->setFont(bold);
    auto* resumeLayout = new QVBoxLayout(resume);
    resumeLayout->setContentsMargins(6, 4, 6, 6);
    RadioCheckNumber = named(new QRadioButton(QStringLiteral("Запоминать номер строки")), QStringLiteral("RadioCheckNumber"));
    RadioCheckTime = named(new QRadioButton(QStringLiteral("Найти строку по дате и времени")), QStringLiteral("RadioCheckTime"));
    for (QRadioButton* r : {RadioCheckNumber, RadioCheckTime}) {
        r->setFont(plainFont(font()));
        resumeLayout->addWidget(r);
    }
    leftColumn->addWidget(resume);
    leftColumn->addStretch(1);
    lower->addLayout(leftColumn);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(3);
    CheckWereNo = named(new QCheckBox(QStringLiteral("Активен список нетарифицируемых сайтов (через ;)")), QStringLiteral("CheckWereNo"));
    BlockSyte = named(new QPlainTextEdit, QStringLiteral("BlockSyte"));
    BlockSyte->setFont(bold);
    BlockSyte->installEventFilter(this);
    rightColumn->addWidget(CheckWereNo);
    rightColumn->addWidget(BlockSyte, 1);
    lower->addLayout(rightColumn, 1);
    layout->addLayout(lower, 1);

    // An installed program keeps its files in the home folder, a portable one
    // beside itself: the administrator sees which ones this window uses.
    const auto shown = [](const QString& path) {
        return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    };
    FilesInUse = named(new QLabel(QStringLiteral("Файл настроек: %1\nБаза данных: %2")
                                      .arg(shown(m_iniPath), m_database->filePath().contains(QStringLiteral("://"))
                                                                 ? m_database->description()
                                                                 : shown(m_database->filePath()))),
                       QStringLiteral("FilesInUse"));
    FilesInUse->setFont(plainFont(font()));
    FilesInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the window; the whole text stays in the tip.
    FilesInUse->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FilesInUse->setToolTip(FilesInUse->text());
    layout->addWidget(FilesInUse);

    connect(SelPatchHttp, &QPushButton::clicked, this, &TForm1::SelPatchHttpClick);
    connect(SelPatchMail, &QPushButton::clicked, this, &TForm1::SelPatchMailClick);
    connect(LoadHttp, &QPushButton::clicked, this, &TForm1::LoadHttpClick);
    connect(LoadMail, &QPushButton::clicked, this, &TForm1::LoadMailClick);
    connect(ClearWinroute, &QPushButton::clicked, this, &TForm1::ClearWinrouteClick);
    connect(ClearMail, &QPushButton::clicked, this, &TForm1::ClearMailClick);
    connect(RadioCheckNumber, &QRadioButton::clicked, this, &TForm1::RadioCheckNumberClick);
    connect(RadioCheckTime, &QRadioButton::clicked, this, &TForm1::RadioCheckNumberClick);
    return page;
}

// Runs work and returns true when it finishes normally. An Error shows its message and any other
// std::exception shows its what() read as local 8-bit text; both give false. Thrown types outside
// these two are not caught here.
bool TForm1::guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Error& e) {
        m_dialogs->error(e.message());
    } catch (const std::exception& e) {
        m_dialogs->error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// ---------------------------------------------------------------- lifecycle

void TForm1::FormCreate()
{
    // The history starts empty, so the home page shown at the end begins it.
    m_history.clear();
    {
        // Signals blocked: the lists are filled once at the end, not once per date set here.
        const QSignalBlocker blocker(EndDate);
        EndDate->setDate(QDate::currentDate());
    }

    const auto read = [this](const QString& key) { return ReadIniString(m_iniPath, kSetup, key); };
    PatchHttp->setText(read(QStringLiteral("PatchHttp")));
    PatchMail->setText(read(QStringLiteral("PatchMail")));
    // Only 1 ticks the charts box; any other or missing value leaves it off.
    CheckCharts->setChecked(read(QStringLiteral("Charts")) == QLatin1String("1"));
    // A blank path falls back to where the server products are installed.
    // Every step below goes on after a failure: the message is shown and the
    // window opens with the rest of its settings.
    guarded([this] {
        if (PatchHttp->text().trimmed().isEmpty())
            PatchHttp->setText(ReadRegistryString(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\Kerio\\WinRoute"),
                                                  QStringLiteral("InstallPath")));
        if (PatchMail->text().trimmed().isEmpty())
            PatchMail->setText(ReadRegistryString(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\Kerio\\MailServer"),
                                                  QStringLiteral("DestPath")));
    });
    // The stored last-record times are shown as text, without parsing.
    EndTextHttp->setText(kLastRecord + read(QStringLiteral("EndTimeHttp")));
    EndTextMail->setText(kLastRecord + read(QStringLiteral("EndTimeMail")));

    // An empty stored value keeps the built-in start date silently. A non-empty one that no format
    // reads is named in a message, and the built-in date is kept.
    const QString storedStart = read(QStringLiteral("StartDate"));
    if (!storedStart.isEmpty()) {
        const QDate date = parseStoredDate(storedStart);
        if (date.isValid()) {
            const QSignalBlocker blocker(StartDate);
            StartDate->setDate(date);
        } else {
            m_dialogs->error(QStringLiteral("'%1' is not a valid date").arg(storedStart));
        }
    }

    // Only 1 selects the row-number method; any other value selects date and time.
    if (read(QStringLiteral("CheckTipNumber")) == QLatin1String("1"))
        RadioCheckNumber->setChecked(true);
    else
        RadioCheckTime->setChecked(true);
    // Writes the choice back at once, so afterwards the file holds 1 or 0 for it.
    RadioCheckNumberClick();

    CheckWereNo->setChecked(read(QStringLiteral("CheckWereNo")) == QLatin1String("1"));
    BlockSyte->setPlainText(read(QStringLiteral("BlockSyte")));
    CenaInMb->setPriceText(read(QStringLiteral("CenaInMb")));
    CenaOutMb->setPriceText(read(QStringLiteral("CenaOutMb")));

    // The home page comes first, so the view is filled even when the user query below fails.
    ShowHomePage();
    RefreshSelectionLists();
}

bool TForm1::FormClose()
{
    // All four writes share one guarded call. The first failure skips the rest and gives false,
    // which closeEvent uses to keep the window open.
    return guarded([this] {
        const QString section = QStringLiteral("Setup");
        // The start date is written in the four-digit-year short format that parseStoredDate tries
        // first.
        WriteIniString(m_iniPath, section, QStringLiteral("StartDate"), QLocale().toString(StartDate->date(), shortDateFormat()));
        WriteIniString(m_iniPath, section, QStringLiteral("CenaInMb"), CenaInMb->priceText());
        WriteIniString(m_iniPath, section, QStringLiteral("CenaOutMb"), CenaOutMb->priceText());
        WriteIniString(m_iniPath, section, QStringLiteral("CheckWereNo"), CheckWereNo->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // An import runs inside its click handler; the window waits for it.
    if (m_importing || !FormClose()) {
        // While an import runs, its own event processing goes on; the window closes only on a
        // later request.
        event->ignore();
        return;
    }
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Each focus loss of the site list writes it, changed or not; the event itself is passed on.
    if (watched == BlockSyte && event->type() == QEvent::FocusOut)
        BlockSyteExit();
    return QWidget::eventFilter(watched, event);
}

void TForm1::BlockSyteExit()
{
    guarded([this] { WriteIniString(m_iniPath, kSetup, QStringLiteral("BlockSyte"), BlockSyte->toPlainText()); });
}

void TForm1::RadioCheckNumberClick()
{
    guarded([this] {
        // Both method buttons call this; the file gets 1 only when the row-number button is
        // checked.
        WriteIniString(m_iniPath, kSetup, QStringLiteral("CheckTipNumber"), RadioCheckNumber->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// ---------------------------------------------------------------- view and history

void TForm1::showPage(const QString& page)
{
    // The cursor stays busy until the layout at the end of this function is done.
    const BusyCursor busy;
    m_shownPage = page;
    // Chart images are registered under their file names before the HTML is set, so the page's
    // image references resolve from memory.
    for (auto it = m_chartImages.cbegin(); it != m_chartImages.cend(); ++it)
        WebBrowser->document()->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    WebBrowser->setHtml(markupForView(page));
    // Laid out now, under the wait cursor, rather than at the next paint.
    WebBrowser->document()->size();
}

void TForm1::updateHistoryButtons()
{
    // The buttons follow the history's own bounds, and every history move also brings the results
    // tab forward.
    BackHist->setEnabled(m_history.canGoBack());
    GoHist->setEnabled(m_history.canGoForward());
    PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::ShowReportPage(const QString& body, int step)
{
    // Framed once here; the framed page is both shown and stored, so back and forward show it
    // again without rebuilding it.
    const QString page = framePage(body);
    showPage(page);
    m_history.step(step, page);
    updateHistoryButtons();
}

void TForm1::ShowHomePage()
{
    ShowReportPage(homePageBody(), 1);
}

void TForm1::BackHistClick()
{
    // Only a successful move shows a page; at either end of the history the click does nothing.
    if (m_history.back()) {
        showPage(m_history.current());
        updateHistoryButtons();
    }
}

void TForm1::GoHistClick()
{
    if (m_history.forward()) {
        showPage(m_history.current());
        updateHistoryButtons();
    }
}

void TForm1::BitAboutClick()
{
    ShowHomePage();
}

void TForm1::ButtonPrintClick()
{
    // Nothing prints unless the question is answered yes.
    if (!m_dialogs->ask(kPrintQuestion))
        return;
    // Laid out at screen resolution, so sizes given in pixels print as large
    // as they look; the output stays vector text.
    if (!m_pdfPath.isEmpty()) {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
        WebBrowser->document()->print(&printer);
        return;
    }
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    // Without a default printer the user is told, and nothing prints.
    if (defaultPrinter.isNull()) {
        m_dialogs->error(QStringLiteral("Принтер по умолчанию не найден: страница не напечатана."));
        return;
    }
    QPrinter printer(defaultPrinter, QPrinter::ScreenResolution);
    WebBrowser->document()->print(&printer);
}

void TForm1::ButtonSaveReportClick()
{
    // The export uses the request of the last built summary, not what the panel shows now. Before
    // any summary exists there is nothing to export.
    if (!m_summaryRequest) {
        m_dialogs->error(QStringLiteral("Сначала сформируйте отчёт кнопкой «Сформировать»: сохраняется сводный отчёт со всеми его страницами."));
        return;
    }
    const QString folder = m_dialogs->chooseFolder(QStringLiteral("Папка для отчёта (она будет заменена целиком)"), m_exportFolder);
    // An empty folder means the choice was cancelled. A chosen folder is offered again next time.
    if (folder.isEmpty())
        return;
    m_exportFolder = folder;
    ExportOptions options;
    options.request = *m_summaryRequest;
    options.folder = folder;

    // The pages are built on a connection of their own in a worker thread,
    // so that the window keeps drawing and the stop button answers.
    QProgressDialog progress(QStringLiteral("Сохранение отчёта в «%1»…").arg(folder), QStringLiteral("Остановить"), 0, 0, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QStringLiteral("Zarvum"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog shows at once rather than after the usual delay. With both limits 0 the bar stays
    // busy until the first report sets a maximum, and auto reset and close are off so only close()
    // below ends it.
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    std::atomic_bool stop{false};
    // Pressing stop only raises the flag, which the worker's next callback reads; the label says
    // so until the worker returns.
    connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        stop = true;
        progress.setLabelText(QStringLiteral("Сохранение останавливается…"));
    });
    progress.show();

    ExportResult result;
    QString failure;
    QEventLoop loop;
    const QString databasePath = m_database->filePath();
    // The worker refers to these locals. They outlive it because this function waits in
    // loop.exec() and then in join() before returning.
    std::thread worker([&] {
        try {
            // A second Database on the same file, so the window's own connection is never used
            // from this thread.
            Database db(databasePath);
            result = exportReport(db, options, [&](int written, int known) {
                // Each progress report is posted to the window's thread with the dialog as
                // context; the worker never touches the widget itself.
                QMetaObject::invokeMethod(
                    &progress,
                    [&progress, &stop, written, known] {
                        // Once stopping, queued updates are dropped so they cannot overwrite the
                        // stopping label.
                        if (stop)
                            return;
                        progress.setMaximum(known);
                        progress.setValue(written);
                        progress.setLabelText(QStringLiteral("Сохранено страниц: %1 из %2").arg(groupedNumber(written)).arg(groupedNumber(known)));
                    },
                    Qt::QueuedConnection);
                // The return value tells exportReport whether to go on; it is false once stop was
                // pressed.
                return !stop;
            });
        } catch (const Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        // Quit is posted whether the export finished, stopped or threw one of the caught
        // exceptions, so the local loop ends in each of these cases.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    progress.close();

    // A failure message outranks the cancelled flag; a cancelled export reports that the folder
    // stayed as it was.
    if (!failure.isEmpty())
        m_dialogs->error(QStringLiteral("Отчёт не сохранён: %1").arg(failure));
    else if (result.cancelled)
        m_dialogs->info(QStringLiteral("Сохранение остановлено: папка «%1» осталась прежней.").arg(folder));
    else
        m_dialogs->info(QStringLiteral("Отчёт сохранён в папке «%2» (страниц: %1). Откройте в браузере файл index.html.").arg(groupedNumber(result.pages)).arg(folder));
}

void TForm1::WebBrowserStatusTextChange(const QString& href)
{
    Label1->setText(statusLineText(href));
}

void TForm1::WebBrowserDocumentComplete(const Link& link)
{
    QString body;
    // The detail is built from the panel's current selection plus the clicked link. Only a
    // successful build is shown and added to the history; a failure leaves the current page.
    if (guarded([&] {
            const BusyCursor busy;
            body = m_detailBuilder(*m_database, currentRequest(), link);
        }))
        ShowReportPage(body, 1);
}

// ---------------------------------------------------------------- selection panel

ReportRequest TForm1::currentRequest() const
{
    ReportRequest request;
    // Mail when its button is checked, web otherwise.
    request.kind = RadioMail->isChecked() ? LogKind::Mail : LogKind::Web;
    request.start = StartDate->date();
    request.end = EndDate->date();
    // Only ticked users go into the request; with none ticked, the user list is empty.
    for (int i = 0; i < CheckUsers->count(); ++i) {
        if (CheckUsers->item(i)->checkState() == Qt::Checked)
            request.users << CheckUsers->item(i)->text();
    }
    // At most four sections are read, and never more than the list holds.
    for (int i = 0; i < 4 && i < CheckDetal->count(); ++i)
        request.sections[size_t(i)] = CheckDetal->item(i)->checkState() == Qt::Checked;
    // Prices and the site list are taken from the settings page as they stand, whether stored yet
    // or not.
    request.priceIn = CenaInMb->priceText();
    request.priceOut = CenaOutMb->priceText();
    request.siteListActive = CheckWereNo->isChecked();
    request.siteList = BlockSyte->toPlainText();
    request.locale = QLocale();
    request.charts = CheckCharts->isChecked();
    return request;
}

void TForm1::RefreshSelectionLists()
{
    const LogKind kind = RadioMail->isChecked() ? LogKind::Mail : LogKind::Web;
    // Blocked so that clearing and re-ticking the sections below does not write the stored ticks
    // back through CheckDetalClickCheck.
    const QSignalBlocker blocker(CheckDetal);
    CheckUsers->clear();
    CheckDetal->clear();

    QStringList users;
    // A failed query shows its message and leaves the user list empty; every user found starts
    // ticked.
    guarded([&] { users = selectionUsers(*m_database, kind, StartDate->date(), EndDate->date()); });
    for (const QString& user : users) {
        auto* item = new QListWidgetItem(user, CheckUsers);
        // A long mailbox is wider than the list.
        item->setToolTip(user);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }

    const QStringList& sections = kind == LogKind::Mail ? kMailSections : kWebSections;
    for (int i = 0; i < sections.size(); ++i) {
        auto* item = new QListWidgetItem(sections[i], CheckDetal);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Each tick is read from the kind's own settings section under the section's index, and
        // only 1 ticks it. For example, mail section 2 reads key 2 under CheckDetalMail.
        const bool marked = ReadIniString(m_iniPath, iniSectionOf(kind), QString::number(i)) == QLatin1String("1");
        item->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    }
}

void TForm1::RefreshCheckList()
{
    RefreshSelectionLists();
}

void TForm1::SelectMountClick()
{
    // The refresh after popUp covers a month chosen there, since setMonth changes the dates with
    // their signals blocked.
    m_dialogs->popUp(*PopupMounth, SelectMount->mapToGlobal(QPoint(4, SelectMount->height())));
    RefreshSelectionLists();
}

void TForm1::setMonth(int month)
{
    // Both dates in the year of the end date, read before it changes.
    const int year = EndDate->date().year();
    const QDate first(year, month, 1);
    const QSignalBlocker startBlocker(StartDate);
    const QSignalBlocker endBlocker(EndDate);
    StartDate->setDate(first);
    // The end is the first day plus daysInMonth minus one. For month 2 of a leap year that is 29 -
    // 1 = 28 days after the 1st, the 29th. The blockers keep both changes from each rebuilding the
    // lists.
    EndDate->setDate(first.addDays(first.daysInMonth() - 1));
}

void TForm1::N1Click()
{
    setMonth(1);
}
void TForm1::N2Click()
{
    setMonth(2);
}
void TForm1::N3Click()
{
    setMonth(3);
}
void TForm1::N4Click()
{
    setMonth(4);
}
void TForm1::N5Click()
{
    setMonth(5);
}
void TForm1::N6Click()
{
    setMonth(6);
}
void TForm1::N7Click()
{
    setMonth(7);
}
void TForm1::N8Click()
{
    setMonth(8);
}
void TForm1::N9Click()
{
    setMonth(9);
}
void TForm1::N10Click()
{
    setMonth(10);
}
void TForm1::N11Click()
{
    setMonth(11);
}
void TForm1::N12Click()
{
    setMonth(12);
}

void TForm1::SelectUser()
{
    // The tick-all box is kept ticked after each click, so it acts as a button; then every user
    // item is ticked.
    CheckAllUser->setChecked(true);
    for (int i = 0; i < CheckUsers->count(); ++i)
        CheckUsers->item(i)->setCheckState(Qt::Checked);
}

void TForm1::UnSelectUser()
{
    // The untick-all box is unticked again after its click, so it acts as a button; then every
    // user item is unticked.
    UnCheckAllUser->setChecked(false);
    for (int i = 0; i < CheckUsers->count(); ++i)
        CheckUsers->item(i)->setCheckState(Qt::Unchecked);
}

void TForm1::SelectDetal()
{
    CheckAllDetal->setChecked(true);
    {
        // Signals are blocked while ticking, so the ticks are stored once afterwards rather than
        // once per item.
        const QSignalBlocker blocker(CheckDetal);
        for (int i = 0; i < CheckDetal->count(); ++i)
            CheckDetal->item(i)->setCheckState(Qt::Checked);
    }
    CheckDetalClickCheck();
}

void TForm1::UnSelectDetal()
{
    UnCheckAllDetal->setChecked(false);
    {
        const QSignalBlocker blocker(CheckDetal);
        for (int i = 0; i < CheckDetal->count(); ++i)
            CheckDetal->item(i)->setCheckState(Qt::Unchecked);
    }
    CheckDetalClickCheck();
}

void TForm1::CheckDetalClickCheck()
{
    // Written under the section of the kind shown now: keys 0 to 3, each holding 1 or 0.
    const QString section = iniSectionOf(RadioMail->isChecked() ? LogKind::Mail : LogKind::Web);
    guarded([&] {
        // All rows are written in one guarded call, so the first failed write skips the rest and
        // only one message is shown.
        for (int i = 0; i < 4 && i < CheckDetal->count(); ++i) {
            const bool checked = CheckDetal->item(i)->checkState() == Qt::Checked;
            WriteIniString(m_iniPath, section, QString::number(i), checked ? QStringLiteral("1") : QStringLiteral("0"));
        }
    });
}

void TForm1::CreateResultClick()
{
    QString body;
    ReportRequest request;
    // Request, summary and charts are built in one guarded call. A failure leaves the shown page,
    // the history and the saved request as they were.
    if (!guarded([&] {
            const BusyCursor busy;
            request = currentRequest();
            body = m_summaryBuilder(*m_database, request);
            // Cleared here, so a report without charts brings no images of an earlier report into
            // showPage.
            m_chartImages.clear();
            if (request.charts) {
                for (const Chart& chart : summaryCharts(*m_database, request))
                    m_chartImages.insert(chart.fileName, paintChart(chart, request.locale));
            }
        }))
        return;
    // Kept for ButtonSaveReportClick, which exports this request rather than the panel's later
    // state.
    m_summaryRequest = request;
    // The report starts a fresh history.
    m_history.clear();
    ShowReportPage(body, 1);
}

// ---------------------------------------------------------------- logs

void TForm1::choosePath(QLineEdit* edit)
{
    // The dialog starts at the current path. An empty result means cancelled, and nothing changes.
    const QString chosen = m_dialogs->chooseFileToOpen(kChooseLogTitle, kLogFilter, edit->text().trimmed());
    if (chosen.isEmpty())
        return;
    edit->setText(chosen);
    // The edit's object name, PatchHttp or PatchMail, is the settings key, the same one FormCreate
    // reads. The trimmed path is stored.
    guarded([&] { WriteIniString(m_iniPath, kSetup, edit->objectName(), chosen.trimmed()); });
}

void TForm1::SelPatchHttpClick()
{
    choosePath(PatchHttp);
}

void TForm1::SelPatchMailClick()
{
    choosePath(PatchMail);
}

void TForm1::LoadHttpClick()
{
    importLog(LogKind::Web);
}

void TForm1::LoadMailClick()
{
    importLog(LogKind::Mail);
}

void TForm1::setImporting(bool importing)
{
    // m_importing also refuses a second import and any close while this one runs.
    m_importing = importing;
    if (importing) {
        // Everything the user could act on waits for the import; the
        // progress bars and labels stay as they are.
        m_enabledBeforeImport.clear();
        const QList<QWidget*> controls = findChildren<QWidget*>();
        for (QWidget* w : controls) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTabBar*>(w) ||
                qobject_cast<QTextBrowser*>(w)) {
                // The control's own switch, not isEnabled(): a part of a
                // control already switched off (the editor of a date picker)
                // would otherwise come back switched off.
                m_enabledBeforeImport.insert(w, !w->testAttribute(Qt::WA_Disabled));
            }
        }
        // Controls are switched off only after the whole scan, so the scan never records a state
        // this function set.
        for (auto it = m_enabledBeforeImport.cbegin(); it != m_enabledBeforeImport.cend(); ++it)
            it.key()->setEnabled(false);
    } else {
        // Each control gets back its own recorded switch, and the map is emptied for the next
        // import.
        for (auto it = m_enabledBeforeImport.cbegin(); it != m_enabledBeforeImport.cend(); ++it)
            it.key()->setEnabled(it.value());
        m_enabledBeforeImport.clear();
    }
}

void TForm1::importLog(LogKind kind)
{
    // processEvents in the progress callback can deliver another load click here; it is refused
    // while an import runs.
    if (m_importing)
        return;
    const bool web = kind == LogKind::Web;
    QLineEdit* pathEdit = web ? PatchHttp : PatchMail;
    QProgressBar* bar = web ? ProgressBar1 : ProgressBar2;
    QLabel* lastRecord = web ? EndTextHttp : EndTextMail;

    ImportOptions options;
    options.kind = kind;
    options.path = pathEdit->text().trimmed();
    options.method = RadioCheckNumber->isChecked() ? ResumeMethod::Offset : ResumeMethod::Time;
    // A failure in checkLogFile shows its message and ends the import before any question is
    // asked.
    if (!guarded([&] { checkLogFile(options.path); }))
        return;
    // Yes is the default; Esc and the close button cancel. A whole second
    // copy of a file the database already holds needs a second answer.
    switch (m_dialogs->askYesNoCancel(kResumeQuestion)) {
    case UserDialogs::Answer::Cancel:
        return;
    case UserDialogs::Answer::Yes:
        options.resume = true;
        break;
    // No loads the whole file again. The database is asked whether this path was loaded before,
    // and an earlier import that is found needs a second yes.
    case UserDialogs::Answer::No: {
        options.resume = false;
        PreviousImport previous;
        if (!guarded([&] { previous = previousImport(*m_database, kind, options.path); }))
            return;
        if (previous.found && !m_dialogs->ask(alreadyLoadedQuestion(previous)))
            return;
        options.again = true;
        break;
    }
    }

    // The range is in thousandths of the file, and the bar is reset to 0 before the import starts.
    bar->setRange(0, 1000);
    bar->setValue(0);
    setImporting(true);
    const ImportProgress progress = [bar](qint64 bytesRead, qint64 bytesTotal) {
        // Thousandths of the bytes read, clamped to 0 to 1000: 3 MB of 12 MB gives 3 × 1000 / 12 =
        // 250. A total of 0 shows 0, and the bar is set only when the value changes.
        const int value = bytesTotal > 0 ? int(std::clamp<qint64>(bytesRead * 1000 / bytesTotal, 0, 1000)) : 0;
        if (value != bar->value())
            bar->setValue(value);
        // Events are processed on each callback so the window keeps redrawing; setImporting has
        // switched off everything the user could act on.
        QCoreApplication::processEvents();
    };
    ImportSummary summary;
    const bool done = guarded([&] {
        // The arrow with an hourglass, not the wait cursor, because the window still answers
        // during the import.
        const BusyCursor busy(Qt::BusyCursor);
        summary = runImport(*m_database, m_iniPath, options, progress);
    });
    // The controls come back and the bar empties whether the import succeeded or failed.
    setImporting(false);
    bar->setValue(0);
    if (done) {
        lastRecord->setText(kLastRecord + summary.endTime);
        m_dialogs->info(importSummaryMessage(summary));
        // The import counts as done even when keeping its settings failed; that failure is shown
        // as an error after the summary.
        if (!summary.settingsError.isEmpty())
            m_dialogs->error(summary.settingsError);
    }
}

void TForm1::clearLog(LogKind kind)
{
    const bool web = kind == LogKind::Web;
    if (!m_dialogs->ask(web ? QStringLiteral("Очистить загруженную базу данных HTTP?") : QStringLiteral("Очистить загруженную базу данных Mail?")))
        return;
    // Qualified to reach the namespace function rather than this member of the same name. On
    // success the label loses its time and keeps only the prefix.
    if (guarded([&] { zarvum::clearLog(*m_database, m_iniPath, kind); }))
        (web ? EndTextHttp : EndTextMail)->setText(kLastRecord);
}

void TForm1::ClearWinrouteClick()
{
    clearLog(LogKind::Web);
}

void TForm1::ClearMailClick()
{
    clearLog(LogKind::Mail);
}

} // namespace zarvum
