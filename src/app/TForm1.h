#pragma once

#include "common/LogKind.h"
#include "reports/ReportRequest.h"
#include "viewer/Link.h"
#include "viewer/PageHistory.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextBrowser;

namespace zarvum {

class Database;
class PagedBrowser;
class PriceEdit;
class UserDialogs;

// The program's one window: the selection panel on the left, the report view
// and the settings page on the right. Controls carry the object names of the
// design (CheckUsers, CenaInMb, ...), handlers its names (CreateResultClick,
// ...). A handler reads its controls, calls the library and shows the result;
// an error stops the handler and is shown through the dialogs, never thrown
// out of a handler.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // iniPath: the settings file; databasePath: the log database, opened by
    // the first statement. The dialogs must outlive the window. Runs
    // FormCreate.
    TForm1(const QString& iniPath, const QString& databasePath, UserDialogs* dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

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
    QString currentPage() const { return m_shownPage; }
    bool isImporting() const { return m_importing; }
    Database& database() { return *m_database; }

public slots:
    void FormCreate();
    // Stores what is kept only at close; false when a write failed (the
    // window then stays open).
    bool FormClose();
    void BlockSyteExit();
    void RadioCheckNumberClick();

    // Report view and history.
    void ShowReportPage(const QString& body, int step);
    void ShowHomePage();
    void BackHistClick();
    void GoHistClick();
    void BitAboutClick();
    void ButtonPrintClick();
    // Saves the last summary and the pages its links reach to a chosen folder.
    void ButtonSaveReportClick();
    void WebBrowserStatusTextChange(const QString& href);
    // A followed link: its detail page becomes the next page.
    void WebBrowserDocumentComplete(const zarvum::Link& link);

    // Selection panel.
    void RefreshSelectionLists();
    void RefreshCheckList();
    void SelectMountClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N8Click();
    void N9Click();
    void N10Click();
    void N11Click();
    void N12Click();
    void SelectUser();
    void UnSelectUser();
    void SelectDetal();
    void UnSelectDetal();
    void CheckDetalClickCheck();

    void CreateResultClick();

    // Logs: file choice, import, clearing.
    void SelPatchHttpClick();
    void SelPatchMailClick();
    void LoadHttpClick();
    void LoadMailClick();
    void ClearWinrouteClick();
    void ClearMailClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildSelectionPanel();
    QWidget* buildSettingsPage();
    void showPage(const QString& page);
    void updateHistoryButtons();
    void setMonth(int month);
    void choosePath(QLineEdit* edit);
    void importLog(LogKind kind);
    void clearLog(LogKind kind);
    void setImporting(bool importing);
    // Runs work; an Error (or any other exception) is shown and false returned.
    bool guarded(const std::function<void()>& work);

    QString m_iniPath;
    std::unique_ptr<Database> m_database;
    UserDialogs* m_dialogs;
    PageHistory m_history;
    QString m_shownPage;
    QString m_pdfPath;
    bool m_importing = false;
    QHash<QWidget*, bool> m_enabledBeforeImport;
    SummaryBuilder m_summaryBuilder;
    std::optional<ReportRequest> m_summaryRequest; // of the summary last built
    QString m_exportFolder;
    QHash<QString, QImage> m_chartImages; // of the summary last built, by the name its page refers to
    DetailBuilder m_detailBuilder;

    // Selection panel.
    QGroupBox* GroupBox4 = nullptr;
    QDateEdit* StartDate = nullptr;
    QDateEdit* EndDate = nullptr;
    QPushButton* SelectMount = nullptr;
    QMenu* PopupMounth = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioHttp = nullptr;
    QRadioButton* RadioMail = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* CheckAllUser = nullptr;
    QCheckBox* UnCheckAllUser = nullptr;
    QListWidget* CheckUsers = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CheckAllDetal = nullptr;
    QCheckBox* UnCheckAllDetal = nullptr;
    QListWidget* CheckDetal = nullptr;
    QCheckBox* CheckCharts = nullptr;
    QPushButton* CreateResult = nullptr;

    // Pages.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    PagedBrowser* WebBrowser = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPushButton* BitAbout = nullptr;
    QPushButton* BackHist = nullptr;
    QPushButton* GoHist = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QPushButton* ButtonSaveReport = nullptr;

    // Settings page.
    QLineEdit* PatchHttp = nullptr;
    QPushButton* SelPatchHttp = nullptr;
    QPushButton* LoadHttp = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* EndTextHttp = nullptr;
    QPushButton* ClearWinroute = nullptr;
    QLineEdit* PatchMail = nullptr;
    QPushButton* SelPatchMail = nullptr;
    QPushButton* LoadMail = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QLabel* EndTextMail = nullptr;
    QPushButton* ClearMail = nullptr;
    PriceEdit* CenaInMb = nullptr;
    PriceEdit* CenaOutMb = nullptr;
    QCheckBox* CheckWereNo = nullptr;
    QPlainTextEdit* BlockSyte = nullptr;
    QRadioButton* RadioCheckNumber = nullptr;
    QRadioButton* RadioCheckTime = nullptr;
    QLabel* FilesInUse = nullptr;
};

} // namespace zarvum
