#pragma once

#include <QStringList>

namespace zarvum::cli {

// Runs one command line (without the program name) and returns the exit code:
// 0 on success, 1 when the work failed (a missing file, a database error),
// 2 when the command line itself is wrong. Results go to standard output,
// messages to standard error.
int run(const QStringList& arguments);

} // namespace zarvum::cli
