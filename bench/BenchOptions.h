#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace zarvum::bench {

// The options the log benchmarks share: --lines N, the lines of the generated
// log, and --keep DIR, a folder that keeps what the run writes.
struct BenchOptions {
    qint64 lines = 1000000;
    QString keep;
};

// Reads the options after the program's name; anything else, or a count that
// is not above 0, is told on stderr with the usage line, and gives nothing
// (the benchmark then exits with 2).
inline std::optional<BenchOptions> benchOptions(const QStringList& args, const char* usage)
{
    BenchOptions out;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--lines") && hasValue) {
            bool ok = false;
            out.lines = args[++i].toLongLong(&ok);
            if (!ok || out.lines < 1) {
                std::fprintf(stderr, "--lines needs a number above 0\nusage: %s\n", usage);
                return std::nullopt;
            }
        } else if (args[i] == QLatin1String("--keep") && hasValue) {
            out.keep = args[++i];
        } else {
            std::fprintf(stderr, "unknown argument %s\nusage: %s\n", qPrintable(args[i]), usage);
            return std::nullopt;
        }
    }
    return out;
}

} // namespace zarvum::bench
