#pragma once

#include "common/LogKind.h"
#include "reports/ReportRequest.h"
#include "reports/Link.h"
#include "viewer/PageHistory.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;

class QPrinter;

namespace zarvum {

class Database;
class LogPanel;
class ReportView;
class SelectionPanel;
class SettingsPage;
class UserDialogs;

// The program's one window, a shell of panels: the SelectionPanel on the
// left; on the right the tabs with the ReportView and the SettingsPage (one
// LogPanel per log), the history buttons, «Сохранить отчёт…» and «Печать».
// The shell owns the database, keeps the history, runs imports and reports,
// and is the error boundary: an error stops the handler and is shown through
// the dialogs, never thrown out of a handler. Controls keep the object names
// people and tests know them by (CheckUsers, CenaInMb, ...).
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // iniPath: the settings file; databasePath: the log database, opened by
    // the first statement. The dialogs must outlive the window. Loads the
    // settings and shows the home page.
    MainWindow(const QString& iniPath, const QString& databasePath, UserDialogs* dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    using SummaryBuilder = std::function<QString(Database&, const ReportRequest&)>;
    using DetailBuilder = std::function<QString(Database&, const ReportRequest&, const Link&)>;
    // The report builders the window calls; the library's by default.
    void setSummaryBuilder(SummaryBuilder builder) { m_summaryBuilder = std::move(builder); }
    void setDetailBuilder(DetailBuilder builder) { m_detailBuilder = std::move(builder); }
    // Makes "Печать" write a PDF file instead of using the default printer.
    void setPrintToPdf(const QString& pdfPath) { m_pdfPath = pdfPath; }

    // What a report built now would cover, read from the controls.
    ReportRequest currentRequest() const;
    const PageHistory& history() const { return m_history; }
    // The page text the view shows, as the history keeps it.
    QString currentPage() const;
    bool isImporting() const { return m_importing; }
    Database& database() { return *m_database; }

public slots:
    // Stores what is kept only at close; false when a write failed (said
    // once; the window closes all the same).
    bool storeAtClose();

    // Report view and history.
    void showReportPage(const QString& body, int step);
    void goHome();
    void goBack();
    void goForward();
    void print();
    // Saves the last summary and the pages its links reach to a chosen folder.
    void saveReport();
    void showLinkInStatus(const QString& href);
    // A followed link: its detail page becomes the next page.
    void followLink(const zarvum::Link& link);
    // «Сформировать»: the summary of the selection starts a fresh history.
    void createReport();

    // Logs: import and clearing.
    void importLog(zarvum::LogKind kind);
    void clearLog(zarvum::LogKind kind);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    // Prints the page shown now, laid out in a worker thread (a page of tens
    // of thousands of rows takes a minute) while the window keeps drawing
    // behind a progress dialog that nothing but the end of printing closes.
    void printInBackground(QPrinter& printer, const QString& title);
    void loadSettings();
    void updateHistoryButtons();
    void setImporting(bool importing);
    // Runs work; an Error (or any other exception) is shown and false returned.
    bool guarded(const std::function<void()>& work);

    QString m_iniPath;
    std::unique_ptr<Database> m_database;
    UserDialogs* m_dialogs;
    PageHistory m_history;
    QString m_pdfPath;
    bool m_importing = false;
    bool m_closeAfterImport = false; // closing asked to stop the import
    QHash<QWidget*, bool> m_enabledBeforeImport;
    SummaryBuilder m_summaryBuilder;
    std::optional<ReportRequest> m_summaryRequest; // of the summary last built
    QString m_exportFolder;
    DetailBuilder m_detailBuilder;

    SelectionPanel* m_selection = nullptr;
    ReportView* m_view = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BitAbout = nullptr;
    QPushButton* BackHist = nullptr;
    QPushButton* GoHist = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QPushButton* ButtonSaveReport = nullptr;
};

// The window's name in the old form; kept for one release.
using TForm1 = MainWindow;

} // namespace zarvum
