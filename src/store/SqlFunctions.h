#pragma once

struct sqlite3;

namespace zarvum {

// Registers on the connection the SQL functions the reports use and SQLite
// lacks: Day(), Month() and Year() of a dd.mm.yyyy date text (NULL for a text
// that is not such a date), and zfold(), the Unicode case fold of a text.
void registerSqlFunctions(sqlite3* handle);

} // namespace zarvum
