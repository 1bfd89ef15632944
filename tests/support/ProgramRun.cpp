/*
 * Runs programs to completion for tests and returns their exit code and UTF-8 output; cliPath
 * builds the zarvum-cli path from ZARVUM_BINARY_DIR.
 */
#include "support/ProgramRun.h"

#include <QProcess>

namespace zarvum::test {

QString cliPath()
{
    return qEnvironmentVariable("ZARVUM_BINARY_DIR") + QStringLiteral("/src/zarvum-cli");
}

ProgramRun runProgram(const QString& program, const QStringList& args, const QString& workDir,
                      const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    // On timeout the process is killed and waited for, and the result is reported as -1 with
    // "timed out" as its error text.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    // A crash yields -1 rather than an exit code that has no meaning.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace zarvum::test
