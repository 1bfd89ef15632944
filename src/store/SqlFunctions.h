#pragma once

struct sqlite3;

namespace zarvum {

// Registers on the connection the SQL functions the reports use and SQLite
// lacks: Day(), Month() and Year() of a dd.mm.yyyy date text (NULL for a text
// that is not such a date), and zfold(), the Unicode case fold of a text.
void registerSqlFunctions(sqlite3* handle);

// The statement that creates zfold() on a PostgreSQL server, with the
// server's Unicode lower-case mapping (ICU where the server has it, else the
// C.utf8 locale): the same fold as Qt's for every letter of the alphabets the
// logs are written in.
const char* serverCaseFoldFunction();

} // namespace zarvum
