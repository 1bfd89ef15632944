/*
 * Command-line entry point: sets the locale, drops the program name and returns run's exit code.
 */
#include "cli/CliCommands.h"
#include "common/ProgramLocale.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zarvum::useProgramLocale();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return zarvum::cli::run(args);
}
