#pragma once

#include "app/WindowParts.h"
#include "common/LogKind.h"
#include "reports/ReportRequest.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace zarvum {

class Database;
class DateField;
class Settings;
class UserDialogs;

// The left column: the period and its month menu, the report type, the users
// of the period, the report sections, the charts switch and «Сформировать».
// The ticked sections and the charts switch are stored when changed.
class SelectionPanel : public QWidget {
    Q_OBJECT
public:
    SelectionPanel(const QString& iniPath, Database& database, UserDialogs* dialogs, Guard guard, const QFont& base,
                   QWidget* parent = nullptr);

    // What the panel chooses: the log, the period, the ticked users and
    // sections, the charts switch and the locale; prices and the site list
    // are the settings page's.
    ReportRequest selection() const;
    LogKind kind() const;
    QDate startDate() const;

    // The end date becomes today; the charts switch and the start date come
    // from the settings (a damaged start date is named and the default kept).
    void load(const Settings& settings);

public slots:
    // The users of the period and the sections of the report type, ticked
    // as stored.
    void refreshLists();
    // «Выбрать»: the month menu; the lists follow the chosen month.
    void pickMonth();
    // Month 1 to 12 of the end date's year becomes the period.
    void chooseMonth(int month);
    void checkAllUsers();
    void uncheckAllUsers();
    void checkAllSections();
    void uncheckAllSections();
    void storeSections();

signals:
    void createReportRequested();

private:
    QString m_iniPath;
    Database& m_database;
    UserDialogs* m_dialogs;
    Guard m_guard;

    QGroupBox* GroupBox4 = nullptr;
    DateField* StartDate = nullptr;
    DateField* EndDate = nullptr;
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
};

} // namespace zarvum
