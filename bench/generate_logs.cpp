// Writes synthetic logs: generate_logs [--http FILE] [--mail FILE] [--lines N] [--seed S]
//                        [--months M] [--users U] [--sites S] [--start DD.MM.YYYY]
//                        [--mail-form positional|recv]
#include "LogGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <type_traits>

using namespace zarvum::bench;

namespace {

// Writes the log through writeGeneratedLog and reports the path, the count (called messages for
// the mail generator, lines otherwise) and the file's size in bytes; on failure it prints the
// generator's error and returns false.
template <typename Generator>
bool writeLog(const QString& path, qint64 lines, const GeneratorOptions& options)
{
    QString error;
    if (!writeGeneratedLog<Generator>(path, lines, options, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    std::printf("%s: %lld %s, %lld bytes\n", qPrintable(path), static_cast<long long>(lines),
                std::is_same_v<Generator, MailLogGenerator> ? "messages" : "lines",
                static_cast<long long>(QFileInfo(path).size()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString http, mail;
    // Used when --lines is not given.
    qint64 lines = 100000;
    GeneratorOptions options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // The next argument, or empty when the flag comes last; each recognised flag consumes it
        // with ++i, so a trailing --lines reads an empty value and becomes 0.
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == "--http")
            http = value, ++i;
        else if (a == "--mail")
            mail = value, ++i;
        else if (a == "--lines")
            lines = value.toLongLong(), ++i;
        else if (a == "--months")
            options.months = value.toInt(), ++i;
        else if (a == "--users")
            options.users = value.toInt(), ++i;
        else if (a == "--sites")
            options.sites = value.toInt(), ++i;
        else if (a == "--start")
            options.start = QDateTime(QDate::fromString(value, "dd.MM.yyyy"), QTime(8, 0), Qt::UTC), ++i;
        else if (a == "--seed")
            options.seed = value.toULongLong(), ++i;
        else if (a == "--mail-form" && (value == "positional" || value == "recv"))
            options.mailForm = value == "recv" ? MailForm::Reception : MailForm::Positional, ++i;
        else {
            // Reached for any unknown argument and for --mail-form with a value other than
            // positional or recv.
            std::fprintf(stderr, "usage: generate_logs [--http FILE] [--mail FILE] [--lines N] [--seed S] [--months M] "
                                 "[--users U] [--sites S] [--start DD.MM.YYYY] [--mail-form positional|recv]\n");
            return 2;
        }
    }
    // At least one output file must be named.
    if (http.isEmpty() && mail.isEmpty()) {
        std::fprintf(stderr, "usage: generate_logs [--http FILE] [--mail FILE] [--lines N] [--seed S] [--months M] "
                             "[--users U] [--sites S] [--start DD.MM.YYYY] [--mail-form positional|recv]\n");
        return 2;
    }
    // Both logs share the same line count and options, so --lines N gives N HTTP lines and N mail
    // messages; a failed HTTP write returns 1 before the mail log is tried.
    if (!http.isEmpty() && !writeLog<WebLogGenerator>(http, lines, options))
        return 1;
    if (!mail.isEmpty() && !writeLog<MailLogGenerator>(mail, lines, options))
        return 1;
    return 0;
}
