#include "app/MainWindow.h"

#include "app/ChartPainter.h"
#include "app/LogPanel.h"
#include "app/PagedBrowser.h"
#include "app/ReportView.h"
#include "app/SelectionPanel.h"
#include "app/SettingsPage.h"
#include "app/UserDialogs.h"
#include "app/WindowParts.h"
#include "app/WindowTexts.h"
#include "common/Error.h"
#include "common/Numbers.h"
#include "export/ReportExport.h"
#include "import/LogImport.h"
#include "reports/Charts.h"
#include "reports/DetailPage.h"
#include "reports/Reports.h"
#include "settings/Settings.h"
#include "store/Database.h"
#include "viewer/PageFrame.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace zarvum {

MainWindow::MainWindow(const QString& iniPath, const QString& databasePath, UserDialogs* dialogs, QWidget* parent)
    : QWidget(parent)
    , m_iniPath(iniPath)
    , m_database(std::make_unique<Database>(databasePath))
    , m_dialogs(dialogs)
    , m_summaryBuilder(&buildSummaryBody)
    , m_detailBuilder(&buildDetailBody)
{
    setObjectName(QStringLiteral("Form1"));
    buildControls();
    loadSettings();
}

MainWindow::~MainWindow() = default;

// ---------------------------------------------------------------- controls

void MainWindow::buildControls()
{
    setWindowTitle(QStringLiteral("Программа загрузки и анализа лог файлов Zedezi.  v 1.6."));
    // A window of its own that can be resized and maximised: a report of many
    // columns or long addresses needs the room of the whole screen.
    setWindowFlags(Qt::Window);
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

    const Guard guard = [this](const std::function<void()>& work) { return guarded(work); };
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(6);
    m_selection = new SelectionPanel(m_iniPath, *m_database, m_dialogs, guard, font);
    root->addWidget(m_selection);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    PageControl1 = named(new QTabWidget, QStringLiteral("PageControl1"));
    PageControl1->tabBar()->setFont(boldFont(font));

    m_view = new ReportView;
    PageControl1->addTab(m_view, QStringLiteral("Результаты анализа"));

    // An installed program keeps its files in the home folder, a portable one
    // beside itself: the administrator sees which ones this window uses.
    const auto shown = [](const QString& path) {
        return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    };
    const QString filesInUse = QStringLiteral("Файл настроек: %1\nБаза данных: %2")
                                   .arg(shown(m_iniPath), m_database->filePath().contains(QStringLiteral("://"))
                                                              ? m_database->description()
                                                              : shown(m_database->filePath()));
    m_settingsPage = new SettingsPage(m_iniPath, filesInUse, m_dialogs, guard, font);
    PageControl1->addTab(m_settingsPage, QStringLiteral("Настройки"));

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
    // As wide as the line allows beside the buttons.
    Label1->setMinimumWidth(0);
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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

    connect(BitAbout, &QPushButton::clicked, this, &MainWindow::goHome);
    connect(BackHist, &QPushButton::clicked, this, &MainWindow::goBack);
    connect(GoHist, &QPushButton::clicked, this, &MainWindow::goForward);
    connect(ButtonPrint, &QPushButton::clicked, this, &MainWindow::print);
    connect(ButtonSaveReport, &QPushButton::clicked, this, &MainWindow::saveReport);
    connect(m_view, &ReportView::linkFollowed, this, &MainWindow::followLink);
    connect(m_view, &ReportView::linkHovered, this, &MainWindow::showLinkInStatus);
    connect(m_selection, &SelectionPanel::createReportRequested, this, &MainWindow::createReport);
    for (LogKind kind : {LogKind::Web, LogKind::Mail}) {
        connect(m_settingsPage->logPanel(kind), &LogPanel::importRequested, this, &MainWindow::importLog);
        connect(m_settingsPage->logPanel(kind), &LogPanel::clearRequested, this, &MainWindow::clearLog);
    }

    // The smallest size at which every control shows whole, and the size a
    // new window opens at; the report view takes whatever is added.
    setMinimumSize(782, 553);
    resize(minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool MainWindow::guarded(const std::function<void()>& work)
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

void MainWindow::loadSettings()
{
    m_history.clear();
    const Settings settings(m_iniPath);
    m_settingsPage->loadLogs(settings);
    m_selection->load(settings);
    m_settingsPage->loadOptions(settings);
    goHome();
    m_selection->refreshLists();
}

bool MainWindow::storeAtClose()
{
    return guarded([this] {
        try {
            Settings settings(m_iniPath);
            m_settingsPage->storeAtClose(settings);
            settings.setStartDate(m_selection->startDate());
        } catch (const Error& e) {
            throw Error(texts::notStoredAtClose(e.message()));
        }
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // An import runs inside its click handler: asked to stop, it rolls back
    // and the handler closes the window once it has unwound.
    if (m_importing) {
        if (!m_closeAfterImport && m_dialogs->ask(texts::kStopImportQuestion)) {
            m_closeAfterImport = true;
            for (LogKind kind : {LogKind::Web, LogKind::Mail})
                m_settingsPage->logPanel(kind)->requestStop();
        }
        event->ignore();
        return;
    }
    // Settings that cannot be written must not keep the user from leaving.
    storeAtClose();
    event->accept();
}

// ---------------------------------------------------------------- view and history

QString MainWindow::currentPage() const
{
    return m_view->currentPage();
}

void MainWindow::updateHistoryButtons()
{
    BackHist->setEnabled(m_history.canGoBack());
    GoHist->setEnabled(m_history.canGoForward());
    PageControl1->setCurrentWidget(m_view);
    // The link the status line named is not on the new page.
    Label1->clear();
}

void MainWindow::showReportPage(const QString& body, int step)
{
    const QString page = framePage(body);
    m_view->showPage(page);
    m_history.step(step, page);
    updateHistoryButtons();
}

void MainWindow::goHome()
{
    showReportPage(homePageBody(), 1);
}

void MainWindow::goBack()
{
    if (m_history.back()) {
        m_view->showPage(m_history.current());
        updateHistoryButtons();
    }
}

void MainWindow::goForward()
{
    if (m_history.forward()) {
        m_view->showPage(m_history.current());
        updateHistoryButtons();
    }
}

void MainWindow::print()
{
    if (!m_dialogs->ask(texts::kPrintQuestion))
        return;
    // The print queue and the PDF's title name the page, not "document".
    const QString title = m_view->pageTitle();
    // Laid out at screen resolution, so sizes given in pixels print as large
    // as they look; the output stays vector text.
    if (!m_pdfPath.isEmpty()) {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
        printer.setDocName(title);
        printInBackground(printer, title);
        return;
    }
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull()) {
        m_dialogs->error(QStringLiteral("Принтер по умолчанию не найден: страница не напечатана."));
        return;
    }
    QPrinter printer(defaultPrinter, QPrinter::ScreenResolution);
    printer.setDocName(title);
    printInBackground(printer, title);
}

namespace {

// Turns Esc and the close button of a dialog into a request to stop: the
// dialog stays until what it waits for has stopped.
class StopInsteadOfClosing : public QObject {
public:
    explicit StopInsteadOfClosing(std::function<void()> stop, QObject* parent = nullptr)
        : QObject(parent)
        , m_stop(std::move(stop))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (event->type() == QEvent::Close || escape) {
            event->ignore();
            m_stop();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_stop;
};

} // namespace

void MainWindow::printInBackground(QPrinter& printer, const QString& title)
{
    const PagedBrowser::Printable page = m_view->browser()->printable();
    // What an earlier print said there no longer holds.
    Label1->clear();
    // Shown only when printing takes a while: a short page prints at once.
    QProgressDialog progress(QStringLiteral("Печать страницы «%1»…").arg(title), QStringLiteral("Остановить"), 0, 0,
                             this);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(QStringLiteral("Zarvum"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // The dialog would hide itself at once on «Остановить»; it stays, saying
    // that printing stops, until the worker has stopped, so that nothing in
    // the window can be started meanwhile.
    disconnect(&progress, &QProgressDialog::canceled, &progress, nullptr);
    std::atomic_bool stop{false};
    const auto requestStop = [&] {
        if (stop.exchange(true))
            return;
        progress.setLabelText(QStringLiteral("Печать останавливается…"));
    };
    connect(&progress, &QProgressDialog::canceled, &progress, requestStop);
    StopInsteadOfClosing stopOnEsc(requestStop);
    progress.installEventFilter(&stopOnEsc);
    // The dialog's own wait before it shows itself (four seconds) is meant
    // for a bar that moves; a busy bar is shown after 0.3 s.
    QTimer::singleShot(300, &progress, [&progress] { progress.show(); });

    // A QThread, not a bare thread: the document's layout starts timers,
    // which need a thread with an event dispatcher.
    int sheetsDone = 0;
    PagedBrowser::PrintControl control;
    control.stopRequested = [&stop] { return stop.load(); };
    control.sheetsDone = [&](int done, int sheets) {
        QMetaObject::invokeMethod(
            &progress,
            [&, done, sheets] {
                sheetsDone = done;
                if (stop)
                    return;
                progress.setMaximum(sheets);
                progress.setValue(done);
                progress.setLabelText(
                    QStringLiteral("Печать страницы «%1»: лист %2 из %3")
                        .arg(title, groupedNumber(std::min(done + 1, sheets)), groupedNumber(sheets)));
            },
            Qt::QueuedConnection);
    };
    PagedBrowser::Printed printed = PagedBrowser::Printed::Whole;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] { printed = PagedBrowser::print(page, &printer, control); }));
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    loop.exec();
    worker->wait();
    // The progress the worker reported last, before the dialog goes.
    QCoreApplication::sendPostedEvents(&progress, QEvent::MetaCall);
    progress.removeEventFilter(&stopOnEsc);
    progress.close();
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    if (printed != PagedBrowser::Printed::Whole) {
        if (pdf) {
            // Only a file this print began: one already there stays whole.
            if (printed == PagedBrowser::Printed::Part)
                QFile::remove(printer.outputFileName());
            // The file's name alone: the status line has room for little more.
            Label1->setText(QStringLiteral("Печать остановлена: файл «%1» не записан.")
                                .arg(QFileInfo(printer.outputFileName()).fileName()));
        } else if (printed == PagedBrowser::Printed::Nothing || printer.printerState() == QPrinter::Aborted) {
            Label1->setText(QStringLiteral("Печать остановлена: на принтер ничего не отправлено."));
        } else {
            // A print system that takes no stop (CUPS) gets the sheets spooled
            // so far: the user is told how many.
            Label1->setText(QStringLiteral("Печать остановлена: принтер «%1» получит только первые листы (%2).")
                                .arg(printer.printerName(), groupedNumber(sheetsDone)));
        }
        return;
    }
    if (printer.printerState() != QPrinter::Error)
        return;
    if (pdf)
        m_dialogs->error(QStringLiteral("Страница не напечатана: файл «%1» не записан. Проверьте, что его папка "
                                        "существует и открыта для записи.")
                             .arg(QDir::toNativeSeparators(printer.outputFileName())));
    else
        m_dialogs->error(
            QStringLiteral("Страница не напечатана: принтер «%1» сообщил об ошибке.").arg(printer.printerName()));
}

void MainWindow::saveReport()
{
    if (!m_summaryRequest) {
        m_dialogs->error(QStringLiteral(
            "Сначала сформируйте отчёт кнопкой «Сформировать»: сохраняется сводный отчёт со всеми его страницами."));
        return;
    }
    const QString folder = m_dialogs->chooseFolder(QStringLiteral("Папка для отчёта (она будет заменена целиком)"),
                                                   m_exportFolder);
    if (folder.isEmpty())
        return;
    m_exportFolder = folder;
    ExportOptions options;
    options.request = *m_summaryRequest;
    options.folder = folder;

    // The pages are built on a connection of their own in a worker thread,
    // so that the window keeps drawing and the stop button answers.
    QProgressDialog progress(QStringLiteral("Сохранение отчёта в «%1»…").arg(folder), QStringLiteral("Остановить"), 0,
                             0, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QStringLiteral("Zarvum"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    std::atomic_bool stop{false};
    connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        stop = true;
        progress.setLabelText(QStringLiteral("Сохранение останавливается…"));
    });
    progress.show();

    ExportResult result;
    QString failure;
    QEventLoop loop;
    const QString databasePath = m_database->filePath();
    std::thread worker([&] {
        try {
            Database db(databasePath);
            result = exportReport(db, options, [&](int written, int known) {
                QMetaObject::invokeMethod(
                    &progress,
                    [&progress, &stop, written, known] {
                        if (stop)
                            return;
                        progress.setMaximum(known);
                        progress.setValue(written);
                        progress.setLabelText(QStringLiteral("Сохранено страниц: %1 из %2")
                                                  .arg(groupedNumber(written))
                                                  .arg(groupedNumber(known)));
                    },
                    Qt::QueuedConnection);
                return !stop;
            });
        } catch (const Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    progress.close();

    if (!failure.isEmpty())
        m_dialogs->error(QStringLiteral("Отчёт не сохранён: %1").arg(failure));
    else if (result.cancelled)
        m_dialogs->info(QStringLiteral("Сохранение остановлено: папка «%1» осталась прежней.").arg(folder));
    else
        m_dialogs->info(
            QStringLiteral("Отчёт сохранён в папке «%2» (страниц: %1). Откройте в браузере файл index.html.")
                .arg(groupedNumber(result.pages))
                .arg(folder));
}

void MainWindow::showLinkInStatus(const QString& href)
{
    Label1->setText(statusLineText(href));
}

void MainWindow::followLink(const Link& link)
{
    QString body;
    if (guarded([&] {
            const BusyCursor busy;
            // The code says which log the page shows, whatever report type
            // is chosen now: a link of a mail page followed after switching
            // to «Winroute» still opens its mail page.
            ReportRequest request = currentRequest();
            if (const std::optional<DetailPage> page = detailPageOf(link.code))
                request.kind = logOf(*page);
            body = m_detailBuilder(*m_database, request, link);
        }))
        showReportPage(body, 1);
}

// ---------------------------------------------------------------- reports

ReportRequest MainWindow::currentRequest() const
{
    ReportRequest request = m_selection->selection();
    request.priceIn = m_settingsPage->priceInText();
    request.priceOut = m_settingsPage->priceOutText();
    request.siteListActive = m_settingsPage->siteListActive();
    request.siteList = m_settingsPage->siteList();
    return request;
}

void MainWindow::createReport()
{
    QString body;
    ReportRequest request;
    QHash<QString, QImage> chartImages;
    if (!guarded([&] {
            const BusyCursor busy;
            request = currentRequest();
            body = m_summaryBuilder(*m_database, request);
            if (request.charts) {
                for (const Chart& chart : summaryCharts(*m_database, request))
                    chartImages.insert(chart.fileName, paintChart(chart, request.locale, devicePixelRatio()));
            }
        }))
        return;
    m_view->setChartImages(std::move(chartImages));
    m_summaryRequest = request;
    // The report starts a fresh history.
    m_history.clear();
    showReportPage(body, 1);
}

// ---------------------------------------------------------------- logs

void MainWindow::setImporting(bool importing)
{
    m_importing = importing;
    if (importing) {
        // Everything the user could act on waits for the import; the
        // progress bars and labels stay as they are.
        m_enabledBeforeImport.clear();
        const QList<QWidget*> controls = findChildren<QWidget*>();
        for (QWidget* w : controls) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QTextBrowser*>(w)) {
                // The control's own switch, not isEnabled(): a part of a
                // control already switched off (the editor of a date picker)
                // would otherwise come back switched off.
                m_enabledBeforeImport.insert(w, !w->testAttribute(Qt::WA_Disabled));
            }
        }
        for (auto it = m_enabledBeforeImport.cbegin(); it != m_enabledBeforeImport.cend(); ++it)
            it.key()->setEnabled(false);
    } else {
        for (auto it = m_enabledBeforeImport.cbegin(); it != m_enabledBeforeImport.cend(); ++it)
            it.key()->setEnabled(it.value());
        m_enabledBeforeImport.clear();
    }
}

void MainWindow::importLog(LogKind kind)
{
    if (m_importing)
        return;
    LogPanel* panel = m_settingsPage->logPanel(kind);
    QProgressBar* bar = panel->progressBar();

    ImportOptions options;
    options.kind = kind;
    options.path = panel->path().trimmed();
    options.method = m_settingsPage->resumeMethod();
    if (!guarded([&] { checkLogFile(options.path); }))
        return;
    // Yes is the default; Esc and the close button cancel. A whole second
    // copy of a file the database already holds needs a second answer.
    switch (m_dialogs->askYesNoCancel(texts::kResumeQuestion)) {
    case UserDialogs::Answer::Cancel:
        return;
    case UserDialogs::Answer::Yes:
        options.resume = true;
        break;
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

    bar->setRange(0, 1000);
    bar->setValue(0);
    setImporting(true);
    panel->setImporting(true);
    options.stopRequested = [panel] { return panel->stopRequested(); };
    const ImportProgress progress = [bar](qint64 bytesRead, qint64 bytesTotal) {
        const int value = bytesTotal > 0 ? int(std::clamp<qint64>(bytesRead * 1000 / bytesTotal, 0, 1000)) : 0;
        if (value != bar->value())
            bar->setValue(value);
        QCoreApplication::processEvents();
    };
    ImportSummary summary;
    QString stopped;
    const bool done = guarded([&] {
        const BusyCursor busy(Qt::BusyCursor);
        Settings settings(m_iniPath);
        options.stored = settings.resumeState(kind);
        options.storeResumeState = [&settings, kind](const ResumeState& state) {
            settings.setResumeState(kind, state);
        };
        try {
            summary = runImport(*m_database, options, progress);
        } catch (const ImportStopped& e) {
            stopped = e.message();
        }
    });
    panel->setImporting(false);
    setImporting(false);
    bar->setValue(0);
    const bool closing = std::exchange(m_closeAfterImport, false);
    if (done && !stopped.isEmpty()) {
        // Whoever closes the window has been told already.
        if (!closing)
            m_dialogs->info(stopped);
    } else if (done) {
        panel->setLastRecord(summary.endTime);
        // The new lines may bring users into the chosen period.
        m_selection->refreshLists();
        m_dialogs->info(importSummaryMessage(summary));
        if (!summary.settingsError.isEmpty())
            m_dialogs->error(summary.settingsError);
    }
    if (closing)
        close();
}

void MainWindow::clearLog(LogKind kind)
{
    if (!m_dialogs->ask(texts::clearQuestion(kind)))
        return;
    if (guarded([&] {
            zarvum::clearLog(*m_database, kind);
            Settings(m_iniPath).setResumeState(kind, ResumeState::cleared());
        })) {
        m_settingsPage->logPanel(kind)->setLastRecord(QString());
        m_selection->refreshLists();
    }
}

} // namespace zarvum
