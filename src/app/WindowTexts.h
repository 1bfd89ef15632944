#pragma once

#include "common/LogKind.h"

#include <QString>
#include <QStringList>

namespace zarvum::texts {

// Texts the window shows in more than one place, and that tests compare
// against: one spelling each.
inline const QString kLastRecord = QStringLiteral("Последняя запись в базу: ");
inline const QString kResumeQuestion = QStringLiteral("Выполнить докачку соответственно выбранному типу?");
inline const QString kPrintQuestion = QStringLiteral("Вывести данные на принтер по умолчанию ?");
inline const QString kChooseLogTitle = QStringLiteral("Выберите файл с объявлениями");
inline const QString kLogFilter = QStringLiteral("*.log (*.log);;Все файлы (*)");

// Closing the window while a log is imported; No (the default, also Esc)
// keeps importing.
inline const QString kStopImportQuestion = QStringLiteral(
    "Идёт загрузка журнала. Остановить её и закрыть окно? В базу ничего не будет записано, "
    "следующая загрузка начнётся с того же места.");

// The settings kept only at close could not be written: said once, and the
// window closes all the same.
inline QString notStoredAtClose(const QString& reason)
{
    return QStringLiteral(
               "Цены, список нетарифицируемых сайтов с его переключателем и начало периода не сохранены, окно "
               "закрывается с прежними настройками.\n%1")
        .arg(reason);
}

inline QString clearQuestion(LogKind kind)
{
    return kind == LogKind::Web ? QStringLiteral("Очистить загруженную базу данных HTTP?")
                                : QStringLiteral("Очистить загруженную базу данных Mail?");
}

// The report sections of each log, in the order of their settings keys 0 to 3.
inline const QStringList kWebSections = {QStringLiteral("User трафик"), QStringLiteral("IP трафик"),
                                         QStringLiteral("Сводные итоги"), QStringLiteral("Лидеры посещений")};
inline const QStringList kMailSections = {QStringLiteral("Входящая почта"), QStringLiteral("Исходящая почта"),
                                          QStringLiteral("Исходящая по IP"), QStringLiteral("Сводные итоги")};
// The month menu's items, spelt as users of the old program know them.
inline const QStringList kMonthCaptions = {QStringLiteral("январь"),    QStringLiteral("февраль"),
                                           QStringLiteral("март"),      QStringLiteral("апрель"),
                                           QStringLiteral("май"),       QStringLiteral("июнь"),
                                           QStringLiteral("июль"),      QStringLiteral("август"),
                                           QStringLiteral("сеньтябрь"), QStringLiteral("октябрь"),
                                           QStringLiteral("ноябрь"),    QStringLiteral("декабрь")};

} // namespace zarvum::texts
