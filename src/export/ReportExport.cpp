/*
 * Exports a report as a folder of static pages. The summary becomes index.html, and its links are
 * rewritten to file names and queued, so detail pages are built level by level until the depth
 * limit is reached or the links run out. All files go into a hidden temporary folder beside the
 * target, which is swapped in only after every page is written. The folder object then deletes
 * whatever is left: the unfinished export or the replaced report. The progress callback can stop
 * the run through an internal exception that exportReport catches.
 */
#include "export/ReportExport.h"

#include "common/Error.h"
#include "reports/Charts.h"
#include "reports/DetailPage.h"
#include "reports/Reports.h"
#include "viewer/PageFrame.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvum {

namespace {

const QString kIndexName = QStringLiteral("index.html");
const QString kStyleSheetName = QStringLiteral("style.css");
const QString kMarkerName = QStringLiteral(".zarvum-export");
const QLatin1String kAnchorOpen("<a href=\"");

// Stops an export from inside the page builders.
struct Cancelled {};

// Only links whose code names a detail page of the exported log become files; other links, and
// unknown codes, stay as text.
bool codeBelongsTo(const QString& code, LogKind kind)
{
    const std::optional<DetailPage> page = detailPageOf(code);
    return page && logOf(*page) == kind;
}

bool isPlainValue(const QString& value)
{
    // The value goes unchanged into a file name, so anything that could form a path or clash when
    // letter case is ignored is sent to the hashed form instead.
    if (value.isEmpty() || value.size() > 64 || value.contains(QLatin1String("..")))
        return false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder beside the target that is removed on destruction unless released.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const QString& target)
    {
        const QFileInfo info(target);
        // The hidden name sits in the target's parent folder, so the final rename never crosses
        // file systems; for /srv/rep it is /srv/.rep.tmp-XXXXXX.
        QByteArray pattern = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() +
                                               QLatin1String(".tmp-XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            throw Error(QStringLiteral("Не удалось создать временную папку рядом с «%1»: %2").arg(target, errnoText()));
        m_path = QFile::decodeName(pattern);
        // mkdtemp makes it private; a published report is for every reader.
        ::chmod(pattern.constData(), 0755);
    }
    ~TemporaryFolder()
    {
        // An empty path means release was called. Otherwise the unfinished export, or after a swap
        // the old report, is deleted.
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // The folder now lives elsewhere (or is removed); nothing to clean up.
    void release() { m_path.clear(); }
    // The folder now holds what was there before; it is removed on destruction.
    void setPath(const QString& path) { m_path = path; }

private:
    QString m_path;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // NewOnly refuses an existing file, so two pages that map to one name fail instead of one
    // overwriting the other.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, f.errorString()));
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, f.errorString()));
}

// A folder that may be replaced: missing, empty, or holding the marker of an
// earlier export. Anything else could be somebody's files.
void checkReplaceable(const QString& target)
{
    const QFileInfo info(target);
    if (!info.exists())
        return;
    // A symbolic link is refused even when it leads to a folder, because the swap would replace
    // the link, not the folder it names.
    if (!info.isDir() || info.isSymLink())
        throw Error(
            QStringLiteral("«%1» — не папка: отчёт сохраняется в новую, пустую или прежнюю папку отчёта").arg(target));
    const QDir dir(target);
    if (dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return;
    if (!QFileInfo::exists(dir.filePath(kMarkerName)))
        throw Error(QStringLiteral("Папка «%1» не пуста и не содержит прежний отчёт: её файлы были бы удалены. "
                                   "Выберите новую или пустую папку.")
                        .arg(target));
}

// Puts the finished folder in place of the target in one step where the
// system can swap two folders, otherwise by two renames.
void publish(TemporaryFolder& fresh, const QString& target)
{
    const QByteArray from = QFile::encodeName(fresh.path());
    const QByteArray to = QFile::encodeName(target);
    // Written pages reach the disk before they become the report.
    if (const int fd = ::open(from.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    if (!QFileInfo::exists(target)) {
        if (::rename(from.constData(), to.constData()) != 0)
            throw Error(
                QStringLiteral("Не удалось переименовать «%1» в «%2»: %3").arg(fresh.path(), target, errnoText()));
        fresh.release();
        return;
    }
    // RENAME_EXCHANGE swaps the two folders in one atomic step, so the target never stands without
    // a report.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return; // the old report is now in the temporary folder and goes with it
    // EINVAL, ENOSYS and ENOTSUP mean the system or file system cannot exchange folders; any other
    // error stops the export.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw Error(QStringLiteral("Не удалось заменить папку «%1»: %2").arg(target, errnoText()));
    const QFileInfo info(target);
    QByteArray old = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName() +
                                       QLatin1String(".old-XXXXXX"));
    // mkdtemp makes an empty folder with a free name, and rename may replace an empty folder, so
    // the old report moves aside in one call.
    if (!::mkdtemp(old.data()) || ::rename(to.constData(), old.constData()) != 0)
        throw Error(QStringLiteral("Не удалось заменить папку «%1»: %2").arg(target, errnoText()));
    if (::rename(from.constData(), to.constData()) != 0) {
        const QString text = errnoText();
        ::rename(old.constData(), to.constData());
        throw Error(QStringLiteral("Не удалось заменить папку «%1»: %2").arg(target, text));
    }
    // The new report now sits at the target, so the object takes over the set-aside old report and
    // deletes it on destruction.
    fresh.setPath(QFile::decodeName(old));
}

class Exporter {
public:
    Exporter(Database& db, const ExportOptions& options, const ExportProgress& progress, TemporaryFolder& folder)
        : m_db(db)
        , m_options(options)
        , m_progress(progress)
        , m_folder(folder)
    {
    }

    int run()
    {
        writeFile(m_folder.filePath(kMarkerName),
                  "Zarvum: the whole folder is replaced by the next export of this report.\n");
        writeFile(m_folder.filePath(kStyleSheetName), pageStyleSheet().toUtf8() + '\n');
        if (m_options.request.charts) {
            for (const Chart& chart : summaryCharts(m_db, m_options.request))
                writeFile(m_folder.filePath(chart.fileName), chartSvg(chart, m_options.request.locale).toUtf8());
        }
        // The summary counts as known before it is written, so the first progress call reports 1
        // written out of 1 plus the links the summary queued.
        m_known = 1;
        writePage(kIndexName, buildSummaryBody(m_db, m_options.request), 0);
        // Each pass builds the pages queued by the previous level and may queue pages for the
        // next; the loop ends when a level queues nothing new.
        for (int level = 1; !m_next.empty(); ++level) {
            std::map<QString, QStringList> current;
            current.swap(m_next);
            for (const auto& [code, values] : current) {
                buildDetailBodies(m_db, m_options.request, code, values,
                                  [&](const QString& value, const QString& body) {
                                      writePage(exportFileName(Link{code, value}), body, level);
                                  });
            }
        }
        return m_written;
    }

private:
    // Rewrites the links of a page at the given level to file names, queues
    // the pages they open, and writes the page.
    void writePage(const QString& name, const QString& body, int level)
    {
        // depth counts levels below the summary. With depth 1, links on index.html (level 0)
        // become files while those on level-1 pages stay text; depth 0 keeps every link as text.
        const bool follow = m_options.depth < 0 || level < m_options.depth;
        QString out;
        out.reserve(body.size());
        qsizetype from = 0;
        for (qsizetype at = body.indexOf(kAnchorOpen); at >= 0; at = body.indexOf(kAnchorOpen, from)) {
            out += QStringView(body).mid(from, at - from);
            const qsizetype hrefStart = at + kAnchorOpen.size();
            const qsizetype hrefEnd = body.indexOf(QLatin1String("\">"), hrefStart);
            // An anchor with no closing "> stops the scan, and the rest of the body from that
            // anchor on is copied unchanged.
            if (hrefEnd < 0) {
                from = at;
                break;
            }
            // The original opening tag, up to and including ">, is dropped here; a link that is
            // kept is written again with its file name.
            from = hrefEnd + 2;
            const std::optional<Link> link = parseHref(body.mid(hrefStart, hrefEnd - hrefStart));
            if (!follow || !link || !codeBelongsTo(link->code, m_options.request.kind))
                continue; // the cell keeps its text without a link
            const QString file = exportFileName(*link);
            out += kAnchorOpen + file + QLatin1String("\">");
            // Pages are deduplicated by file name, so a detail page reached from many rows is
            // built once, at the level where it was first seen.
            if (!m_queued.contains(file)) {
                m_queued.insert(file);
                m_next[link->code] << link->value;
                ++m_known;
            }
        }
        out += QStringView(body).mid(from);
        writeFile(m_folder.filePath(name), framePageLinkingStyleSheet(out, kStyleSheetName).toUtf8());
        ++m_written;
        if (m_progress && !m_progress(m_written, m_known))
            throw Cancelled{};
    }

    Database& m_db;
    const ExportOptions& m_options;
    const ExportProgress& m_progress;
    TemporaryFolder& m_folder;
    std::map<QString, QStringList> m_next; // code -> values of the next level
    QSet<QString> m_queued;                // file names of pages queued or written
    int m_written = 0;
    int m_known = 0;
};

} // namespace

QString exportMarkerName()
{
    return kMarkerName;
}

QString exportFileName(const Link& link)
{
    if (isPlainValue(link.value))
        return link.code + QLatin1Char('_') + link.value + QLatin1String(".html");
    QString readable;
    for (const QChar c : link.value) {
        if (readable.size() >= 32)
            break;
        const char16_t u = c.toLower().unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            readable += QChar(u);
    }
    const QByteArray hash = QCryptographicHash::hash(link.value.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return link.code + QLatin1Char('-') + readable + QLatin1Char('-') + QString::fromLatin1(hash) +
           QLatin1String(".html");
}

ExportResult exportReport(Database& db, const ExportOptions& options, const ExportProgress& progress)
{
    if (options.folder.trimmed().isEmpty())
        throw Error(QStringLiteral("Не задана папка для отчёта"));
    const QString target = QDir::cleanPath(QFileInfo(options.folder).absoluteFilePath());
    if (QFileInfo(target).isRoot())
        throw Error(QStringLiteral("Отчёт нельзя сохранить в корневую папку «%1»").arg(target));
    // The target is checked and its parent created before any page is built, so a bad folder fails
    // before any work is done.
    checkReplaceable(target);
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        throw Error(QStringLiteral("Не удалось создать папку «%1»").arg(parent));

    TemporaryFolder folder(target);
    ExportResult result;
    try {
        Exporter exporter(db, options, progress, folder);
        result.pages = exporter.run();
    } catch (const Cancelled&) {
        result.cancelled = true;
        return result;
    }
    // An Error thrown by the builders or by publish leaves through folder's destructor, which
    // removes the temporary folder.
    publish(folder, target);
    return result;
}

} // namespace zarvum
