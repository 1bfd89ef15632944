#pragma once

#include "app/MainWindow.h"
#include "app/UserDialogs.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zarvum::test {

// Answers the window's questions from a script and records everything it
// was asked and told.
class ScriptedDialogs : public UserDialogs {
public:
    QList<bool> answers; // taken in order; an unexpected question is answered No
    // Answers to the questions with Cancel, taken in order before `answers`
    // (whose true and false then stand for Yes and No).
    QList<Answer> choices;
    QStringList questions;
    QStringList errors;
    QStringList infos;
    QString fileToChoose;    // the empty text cancels the file dialog
    QStringList fileDialogs; // title, then filter
    QStringList startPaths;  // where each file dialog opened
    QString menuChoice;      // object name of the menu item to choose; empty dismisses
    QString folderToChoose;  // the empty text cancels the folder dialog
    bool menuShown = false;

    bool ask(const QString& question) override
    {
        questions << question;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    Answer askYesNoCancel(const QString& question) override
    {
        questions << question;
        if (!choices.isEmpty())
            return choices.takeFirst();
        return (!answers.isEmpty() && answers.takeFirst()) ? Answer::Yes : Answer::No;
    }
    void error(const QString& message) override { errors << message; }
    void info(const QString& message) override { infos << message; }
    QString chooseFileToOpen(const QString& title, const QString& filter, const QString& startPath) override
    {
        fileDialogs << title << filter;
        startPaths << startPath;
        return fileToChoose;
    }
    QString chooseFolder(const QString& title, const QString&) override
    {
        fileDialogs << title;
        return folderToChoose;
    }
    QAction* popUp(QMenu& menu, const QPoint&) override
    {
        menuShown = true;
        for (QAction* action : menu.actions()) {
            if (action->objectName() == menuChoice) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    }
};

// A folder of its own for each test: the settings file and the database live
// there.
struct WindowFixture {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    QString iniPath = dir.filePath("kerio.ini");
    QString databasePath = dir.filePath("zedezi.mdb");

    std::unique_ptr<MainWindow> open() { return std::make_unique<MainWindow>(iniPath, databasePath, &dialogs); }
};

template <class T>
T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Imports an HTTP log through the window as a user does: its path in the
// field, «Загрузить», and «Нет» to the resume question (the file read whole).
inline void loadHttpLog(WindowFixture& f, MainWindow* window, const QString& logPath)
{
    control<QLineEdit>(window, "PatchHttp")->setText(logPath);
    f.dialogs.answers = {false};
    control<QPushButton>(window, "LoadHttp")->click();
}

// The report period in the window's two date fields.
inline void setPeriod(MainWindow* window, QDate start, QDate end)
{
    control<QDateEdit>(window, "StartDate")->setDate(start);
    control<QDateEdit>(window, "EndDate")->setDate(end);
}

} // namespace zarvum::test
