#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zarvum::test {

// The zarvum-cli of the build under test.
QString cliPath();

// What a finished program left: its exit code (-1 when it crashed or ran out
// of time) and what it wrote, read as UTF-8.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end in workDir (the current folder when empty) with
// the environment given (the test's own by default); one that does not end
// within timeoutMs is killed and reported with exit code -1.
ProgramRun runProgram(const QString& program, const QStringList& args, const QString& workDir = QString(),
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 120000);

} // namespace zarvum::test
