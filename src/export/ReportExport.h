#pragma once

#include "reports/ReportRequest.h"
#include "reports/Link.h"

#include <QString>

#include <functional>

namespace zarvum {

class Database;

// A whole report for publishing: the summary and the detail pages its links
// reach.
struct ExportOptions {
    ReportRequest request;
    // The folder that receives index.html and the pages. It is replaced as a
    // whole; it must be new, empty or an earlier export.
    QString folder;
    // Levels of detail pages below the summary; negative: every level the
    // link codes lead to.
    int depth = -1;
};

// Called after each page written with the pages written so far and the pages
// known so far (written and still to write). Returning false stops the
// export; the folder then stays as it was.
using ExportProgress = std::function<bool(int written, int known)>;

struct ExportResult {
    int pages = 0;          // pages written, index.html included
    bool cancelled = false; // stopped by the progress callback; nothing changed
};

// Writes the report to a temporary folder beside options.folder and, when
// every page is written, puts it in place of the folder in one step, so that
// a reader sees either the old report or the new one. Every page declares
// UTF-8 and links the shared style sheet style.css; links lead to relative
// file names; a link beyond the depth is left as plain text. Throws Error
// (a database error, a folder that cannot be written or that holds other
// files); then the old folder is untouched and the temporary one removed.
ExportResult exportReport(Database& db, const ExportOptions& options, const ExportProgress& progress = {});

// The file name of the page a link opens: "<code>_<value>.html" for a value
// of lower-case ASCII letters, digits, "-", "_" and "." (no "..", at most 64
// characters); any other value gives "<code>-<its letters and digits, at
// most 32>-<16 hex digits of its SHA-256>.html". No value can name a path,
// two values never share a name (but by a hash collision), and names differ
// in more than letter case.
QString exportFileName(const Link& link);

// The name of the marker file that identifies a folder as an export.
QString exportMarkerName();

} // namespace zarvum
