#include "app/UserDialogs.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace zarvum {

namespace {
const QString kTitle = QStringLiteral("Zarvum");
}

bool MessageBoxDialogs::ask(const QString& question)
{
    return QMessageBox::question(m_parent, kTitle, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxDialogs::error(const QString& message)
{
    QMessageBox::critical(m_parent, kTitle, message);
}

void MessageBoxDialogs::info(const QString& message)
{
    QMessageBox::information(m_parent, kTitle, message);
}

QString MessageBoxDialogs::chooseFileToOpen(const QString& title, const QString& filter, const QString& startPath)
{
    return QFileDialog::getOpenFileName(m_parent, title, startPath, filter);
}

QAction* MessageBoxDialogs::popUp(QMenu& menu, const QPoint& globalPos)
{
    return menu.exec(globalPos);
}

} // namespace zarvum
