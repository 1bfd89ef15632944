#pragma once

// Helpers of the end-to-end tests: where the sample logs are and what they
// cover. The window's lists and links: support/WindowHelpers.h.

#include "support/WindowHelpers.h"
#include "reports/Link.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace zarvum::test {

// A sample log of the source tree (samples/http.log, samples/mail.log).
// ZARVUM_SAMPLES_DIR points the tests at other logs of the same kind.
inline QString samplePath(const QString& name)
{
    QString dir = qEnvironmentVariable("ZARVUM_SAMPLES_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("ZARVUM_SOURCE_DIR") + QStringLiteral("/samples");
    return QDir(dir).filePath(name);
}

// The days a log covers and the date-time text of its last line, as the log
// writes it ("11/Jun/2006:00:40:56" in the HTTP log, "11/Jun/2006 00:40:56"
// in the mail log).
struct LogSpan {
    QDate first;
    QDate last;
    QString lastStamp;
    qint64 bytes = 0;
};

inline LogSpan logSpan(const QString& path)
{
    LogSpan span;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return span;
    span.bytes = file.size();
    static const QRegularExpression stamp(
        QStringLiteral("[\\[](\\d\\d/[A-Z][a-z][a-z]/\\d{4})([: ]\\d\\d:\\d\\d:\\d\\d)"));
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine());
        const QRegularExpressionMatch m = stamp.match(line);
        if (!m.hasMatch())
            continue;
        const QDate day = QLocale::c().toDate(m.captured(1), QStringLiteral("dd/MMM/yyyy"));
        if (!span.first.isValid() || day < span.first)
            span.first = day;
        if (!span.last.isValid() || day > span.last)
            span.last = day;
        span.lastStamp = m.captured(1) + m.captured(2);
    }
    return span;
}

} // namespace zarvum::test
