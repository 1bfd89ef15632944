/*
 * MessageBoxDialogs answers UserDialogs requests with modal Qt boxes, file dialogs and menus
 * parented to m_parent, each returning what the user chose. Every message box goes through
 * showBox, which titles it with the program name and gives its standard buttons Russian captions.
 * File choices come back as paths, with an empty string meaning nothing was chosen.
 */
#include "app/UserDialogs.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace zarvum {

namespace {
const QString kTitle = QStringLiteral("Zarvum");

// The box with its buttons named in Russian, whether or not Qt's own
// translation is installed.
QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, kTitle, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    const std::pair<QMessageBox::StandardButton, const char*> names[] = {{QMessageBox::Yes, "Да"},
                                                                         {QMessageBox::No, "Нет"},
                                                                         {QMessageBox::Ok, "OK"},
                                                                         {QMessageBox::Cancel, "Отмена"}};
    // box.button gives null for a button this box lacks, so only the buttons actually shown are
    // renamed.
    for (const auto& [button, name] : names) {
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(name));
    }
    // exec returns the clicked standard button's value as an int, which is cast back to the enum.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

bool MessageBoxDialogs::ask(const QString& question)
{
    // No is the default button, so pressing Enter alone answers false.
    return showBox(m_parent, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

UserDialogs::Answer MessageBoxDialogs::askYesNoCancel(const QString& question)
{
    // With a Cancel button the box gives Cancel for Esc and for its close
    // button, never the No that would start a whole import.
    switch (showBox(m_parent, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void MessageBoxDialogs::error(const QString& message)
{
    showBox(m_parent, QMessageBox::Critical, message, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxDialogs::info(const QString& message)
{
    showBox(m_parent, QMessageBox::Information, message, QMessageBox::Ok, QMessageBox::Ok);
}

QString MessageBoxDialogs::chooseFolder(const QString& title, const QString& startPath)
{
    // Qt returns an empty string when the dialog is cancelled.
    return QFileDialog::getExistingDirectory(m_parent, title, startPath);
}

QString MessageBoxDialogs::chooseFileToOpen(const QString& title, const QString& filter, const QString& startPath)
{
    QFileDialog dialog(m_parent, title, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets the dialog accept only a file that exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Where Qt draws the dialog itself, its captions in Russian too.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QAction* MessageBoxDialogs::popUp(QMenu& menu, const QPoint& globalPos)
{
    // exec blocks until the menu closes and gives null when it is dismissed without a choice.
    return menu.exec(globalPos);
}

} // namespace zarvum
