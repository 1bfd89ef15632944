#pragma once

#include <QString>

namespace zarvum {

// Where the last import of a log ended, as the settings file mirrors it (the
// ledger in the database holds the real state; these keys serve the label, the
// take-over of a database filled before the ledger existed, and older
// readers). Values stay the text that was stored, so a damaged one reaches the
// import as it is and is judged there.
struct ResumeState {
    QString position; // the old resume position, in 128-byte blocks
    QString time;     // the date-time text of the latest stored line
    QString offset;   // the byte offset after the last line read
    QString logPath;  // the log path chosen in the window (read only: writing the state leaves it)

    // What clearing a log leaves: position "0", no time, no offset.
    static ResumeState cleared() { return {QStringLiteral("0"), QString(), QString(), QString()}; }
};

} // namespace zarvum
