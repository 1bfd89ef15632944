#pragma once

#include "common/Error.h"

#include <QString>

namespace zarvum {

// What failed in the database, each worded once here (store/ only): the
// messages of both engines and of every path (statements, bulk insert, bulk
// read) read the same, so a user and a test recognise them wherever they come
// from.
enum class EngineFailure {
    NoSqliteDriver,
    CannotOpenFile,
    NoConnection,
    CannotCreateTables,
    BadStatement,
    StatementFailed,
    ValueRefused,
    RowRefused,
    RowsRefused,
    CannotBegin,
    CannotCommit,
};

QString failureText(EngineFailure failure);

// "Ошибка базы данных «database»: cause." followed on a line of its own by
// what the engine said (as given; empty leaves the line empty).
[[nodiscard]] Error engineError(const QString& database, const QString& cause, const QString& engineText);
[[nodiscard]] Error engineError(const QString& database, EngineFailure failure, const QString& engineText);
// "Ошибка базы данных «database»: problem." for what the program found by
// itself, without a text of the engine.
[[nodiscard]] Error databaseError(const QString& database, const QString& problem);
[[nodiscard]] Error databaseError(const QString& database, EngineFailure failure);

} // namespace zarvum
