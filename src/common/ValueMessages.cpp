/*
 * Builds the Russian user-facing messages for unreadable values and for a settings file that
 * cannot be written. Each value message puts the label, the value in guillemets and the optional
 * location at the head of a fixed sentence.
 */
#include "common/ValueMessages.h"

#include <QDir>

namespace zarvum {

namespace {

QString located(const QString& what, const QString& value, const QString& where)
{
    QString text = QStringLiteral("%1 «%2»").arg(what, value);
    // An empty where adds nothing, so what "Цена" with value "abc" gives Цена «abc» with no
    // trailing space.
    if (!where.isEmpty())
        text += QLatin1Char(' ') + where;
    return text;
}

} // namespace

QString notADateText(const QString& value, const QString& what, const QString& where)
{
    return QStringLiteral("%1 — не дата. Укажите дату вида ДД.ММ.ГГГГ, например 01.10.2026.")
        .arg(located(what, value, where));
}

QString notAnIntegerText(const QString& value, const QString& what, const QString& where)
{
    return QStringLiteral(
               "%1 — не целое число. Загрузите журнал заново после очистки или исправьте значение в базе данных.")
        .arg(located(what, value, where));
}

QString notANumberText(const QString& value, const QString& what, const QString& where)
{
    return QStringLiteral("%1 — не число. Укажите цену в рублях, например 1,50.").arg(located(what, value, where));
}

QString unwritableSettingsText(const QString& filePath)
{
    return QStringLiteral(
               "Не удалось записать файл настроек «%1». Проверьте, что папка доступна для записи и на диске есть "
               "место; прежний файл не изменён.")
        .arg(QDir::toNativeSeparators(filePath));
}

QString inSettingsFile(const QString& filePath, const QString& key)
{
    // The path is shown with the platform's native separators, as in unwritableSettingsText.
    return QStringLiteral("в файле настроек «%1» (ключ %2)").arg(QDir::toNativeSeparators(filePath), key);
}

} // namespace zarvum
