#pragma once

#include <QString>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace zarvum {

// Every question and message of the window goes through this one interface:
// the program answers with message boxes, tests with scripted answers.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    enum class Answer {
        Yes,
        No,
        Cancel,
    };

    // A confirmation with the buttons Yes and No (No the default); true only
    // for Yes.
    virtual bool ask(const QString& question) = 0;
    // A question with Yes (the default), No and Cancel; Esc and the close
    // button give Cancel.
    virtual Answer askYesNoCancel(const QString& question) = 0;
    virtual void error(const QString& message) = 0;
    virtual void info(const QString& message) = 0;
    // The file the user chose to open, or the empty text when the choice was
    // cancelled. filter is a file dialog filter ("Логи (*.log);;...").
    virtual QString chooseFileToOpen(const QString& title, const QString& filter, const QString& startPath) = 0;
    // The folder the user chose (existing or to be made), or the empty text
    // when the choice was cancelled.
    virtual QString chooseFolder(const QString& title, const QString& startPath) = 0;
    // Shows a pop-up menu at a global position and waits until it closes.
    // When it returns, the chosen action has been triggered; it is returned,
    // or nullptr when the menu was dismissed.
    virtual QAction* popUp(QMenu& menu, const QPoint& globalPos) = 0;
};

// The program's dialogs: modal message boxes titled "Zarvum", the file-open
// dialog and the menu itself.
class MessageBoxDialogs : public UserDialogs {
public:
    explicit MessageBoxDialogs(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }

    bool ask(const QString& question) override;
    Answer askYesNoCancel(const QString& question) override;
    void error(const QString& message) override;
    void info(const QString& message) override;
    QString chooseFileToOpen(const QString& title, const QString& filter, const QString& startPath) override;
    QString chooseFolder(const QString& title, const QString& startPath) override;
    QAction* popUp(QMenu& menu, const QPoint& globalPos) override;

private:
    QWidget* m_parent;
};

} // namespace zarvum
