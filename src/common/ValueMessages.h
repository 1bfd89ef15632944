#pragma once

#include <QString>

namespace zarvum {

// The messages for a value that cannot be read or a file that cannot be
// written, shared by the window and zarvum-cli so that both say the same thing
// in the same words. `what` names the setting or field ("Цена входящего
// трафика"), `where` says where it was found ("в файле настроек «…»
// (ключ CenaInMb)", "на странице «Настройки»").

// «<what> «<value>» <where> — не дата. Укажите дату вида ДД.ММ.ГГГГ, например 01.10.2026.»
QString notADateText(const QString& value, const QString& what, const QString& where);
// «<what> «<value>» <where> — не целое число. …»
QString notAnIntegerText(const QString& value, const QString& what, const QString& where);
// «<what> «<value>» <where> — не число. Укажите цену в рублях, например 1,50.»
QString notANumberText(const QString& value, const QString& what, const QString& where);
// The settings file could not be replaced: names the file and what to check;
// the old file stays as it was.
QString unwritableSettingsText(const QString& filePath);

// "в файле настроек «<path>» (ключ <key>)", the usual `where` of a stored value.
QString inSettingsFile(const QString& filePath, const QString& key);

} // namespace zarvum
