/*
 * Turns engine failures into Error values whose message names the database, the cause and, where
 * there is one, the engine's own text. failureText maps each EngineFailure to a short Russian
 * phrase. The EngineFailure overloads only look up that phrase and pass it to the QString
 * overloads, which build the message.
 */
#include "store/EngineError.h"

namespace zarvum {

// Each listed enumerator returns its fixed phrase; any other value falls through past the switch.
QString failureText(EngineFailure failure)
{
    switch (failure) {
    case EngineFailure::NoSqliteDriver:
        return QStringLiteral("нет драйвера SQLite");
    case EngineFailure::CannotOpenFile:
        return QStringLiteral("не удалось открыть файл");
    case EngineFailure::NoConnection:
        return QStringLiteral("нет соединения");
    case EngineFailure::CannotCreateTables:
        return QStringLiteral("не удалось создать таблицы");
    case EngineFailure::BadStatement:
        return QStringLiteral("ошибка в запросе");
    case EngineFailure::StatementFailed:
        return QStringLiteral("запрос не выполнен");
    case EngineFailure::ValueRefused:
        return QStringLiteral("значение не принято");
    case EngineFailure::RowRefused:
        return QStringLiteral("строка не записана");
    case EngineFailure::RowsRefused:
        return QStringLiteral("строки не записаны");
    case EngineFailure::CannotBegin:
        return QStringLiteral("не удалось начать транзакцию");
    case EngineFailure::CannotCommit:
        return QStringLiteral("не удалось сохранить изменения");
    }
    // Reached only for a value no case names; the message built from it then has an empty cause.
    return {};
}

// The engine text is tested for a locked file before a full disk, and the locked message leaves
// out the cause entirely.
Error engineError(const QString& database, const QString& cause, const QString& engineText)
{
    // SQLite's words when another program holds the file longer than the
    // statement waits: what failed matters less than why, and what to do.
    if (engineText.contains(QLatin1String("database is locked")))
        return Error(QStringLiteral("Ошибка базы данных «%1»: она занята другой программой (в неё идёт запись, "
                                    "например загрузка журнала в другом окне или zarvum-cli); повторите, когда "
                                    "запись закончится.\n%2")
                         .arg(database, engineText));
    // A full disk keeps the cause, adds advice to free space, and puts the engine text on its own
    // line.
    if (engineText.contains(QLatin1String("database or disk is full")))
        return Error(QStringLiteral("Ошибка базы данных «%1»: %2: на диске нет места для базы данных; освободите "
                                    "место и повторите.\n%3")
                         .arg(database, cause, engineText));
    // For database "zedezi.mdb", a cause and engine text "x", the result is «zedezi.mdb», then ":
    // " and the cause, then ".", then a line break and "x".
    return Error(QStringLiteral("Ошибка базы данных «%1»: %2.\n%3").arg(database, cause, engineText));
}

Error engineError(const QString& database, EngineFailure failure, const QString& engineText)
{
    return engineError(database, failureText(failure), engineText);
}

// With no engine text there is no second line; the message ends at the period.
Error databaseError(const QString& database, const QString& problem)
{
    return Error(QStringLiteral("Ошибка базы данных «%1»: %2.").arg(database, problem));
}

Error databaseError(const QString& database, EngineFailure failure)
{
    return databaseError(database, failureText(failure));
}

} // namespace zarvum
