#include "settings/IniFile.h"

#include "common/Error.h"
#include "common/SafeFile.h"
#include "common/TextCodec.h"
#include "common/ValueMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace zarvum {

namespace {

// The longest value a read gives back, as the Windows profile functions do
// with their usual buffer.
constexpr qsizetype kMaxValueLength = 2047;

struct IniText {
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
};

// Reads the whole file; a missing file is an empty one. The file is decoded as
// UTF-8 when it is valid UTF-8, else as Windows-1251 (an old settings file).
// readable is false when the file exists but cannot be read.
IniText loadIni(const QString& filePath, bool* readable = nullptr)
{
    IniText ini;
    if (readable)
        *readable = true;
    QFile file(filePath);
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly)) {
        if (readable)
            *readable = false;
        return ini;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.contains("\r\n"))
        ini.lineEnd = QStringLiteral("\r\n");
    QString text = decodeLogText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ini.lines = text.split(QLatin1Char('\n'));
    // A file that ends with a line break splits into a last empty piece that
    // is not a line of the file.
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    return ini;
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

// The key of a "key=value" line, or a null string. The value is everything
// after the first "=", blanks included, so that a price such as " 1,50"
// comes back as it was written.
QString keyName(const QString& line, QString* value = nullptr)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return {};
    if (value)
        *value = line.mid(eq + 1);
    return key;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the "[section]" line of the first section with that name, or -1.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull() && sameName(name, section.trimmed()))
            return i;
    }
    return -1;
}

// One past the last line of the section that starts at sectionLine.
qsizetype sectionEnd(const QStringList& lines, qsizetype sectionLine)
{
    qsizetype i = sectionLine + 1;
    while (i < lines.size() && sectionName(lines[i]).isNull())
        ++i;
    return i;
}

} // namespace

QString ReadIniString(const QString& filePath, const QString& section, const QString& key)
{
    const IniText ini = loadIni(filePath);
    const qsizetype start = findSection(ini.lines, section);
    if (start < 0)
        return QString();
    const qsizetype end = sectionEnd(ini.lines, start);
    for (qsizetype i = start + 1; i < end; ++i) {
        QString value;
        const QString name = keyName(ini.lines[i], &value);
        if (!name.isNull() && sameName(name, key.trimmed()))
            return value.left(kMaxValueLength);
    }
    return QString();
}

void WriteIniStrings(const QString& filePath, const QString& section, const QList<std::pair<QString, QString>>& values)
{
    const auto refused = [&filePath]() { return Error(unwritableSettingsText(filePath)); };

    bool readable = true;
    IniText ini = loadIni(filePath, &readable);
    if (!readable)
        throw refused(); // rewriting a file we cannot read would lose its content

    for (const auto& [key, value] : values) {
        // A value is one line of the file: only the first line of a multi-line
        // value could ever be read back, and the rest would stay behind as stray
        // lines (or turn into sections and keys of their own).
        const qsizetype lineBreak = value.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        const QString stored = lineBreak < 0 ? value : value.left(lineBreak);

        const qsizetype start = findSection(ini.lines, section);
        if (start < 0) {
            ini.lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + stored;
            continue;
        }
        const qsizetype end = sectionEnd(ini.lines, start);
        bool replaced = false;
        for (qsizetype i = start + 1; i < end && !replaced; ++i) {
            const QString name = keyName(ini.lines[i]);
            if (!name.isNull() && sameName(name, key.trimmed())) {
                ini.lines[i] = name + QLatin1Char('=') + stored;
                replaced = true;
            }
        }
        if (!replaced) {
            // After the last non-blank line of the section, so that a blank
            // line between sections stays where it is.
            qsizetype at = end;
            while (at > start + 1 && ini.lines[at - 1].trimmed().isEmpty())
                --at;
            ini.lines.insert(at, key + QLatin1Char('=') + stored);
        }
    }

    // Written beside the old file, flushed and checked, then renamed over it:
    // a crash or a full disk never leaves half a settings file or an empty one.
    const QByteArray bytes = (ini.lines.join(ini.lineEnd) + ini.lineEnd).toUtf8();
    if (!writeFileSafely(filePath, bytes).isEmpty())
        throw refused();
}

void WriteIniString(const QString& filePath, const QString& section, const QString& key, const QString& value)
{
    WriteIniStrings(filePath, section, {{key, value}});
}

QString ReadRegistryString(const QString& root, const QString& keyPath, const QString& valueName)
{
#ifdef Q_OS_WIN
    static const QStringList roots = {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER"),
                                      QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS"),
                                      QStringLiteral("HKEY_CURRENT_CONFIG")};
    const QString rootName = roots.contains(root) ? root : QStringLiteral("HKEY_CURRENT_USER");
    QSettings registry(rootName + QLatin1Char('\\') + keyPath, QSettings::NativeFormat);
    const QVariant value = registry.value(valueName);
    if (!value.isValid())
        return QString();
    if (value.typeId() != QMetaType::QString)
        throw Error(QStringLiteral("Invalid data type for '%1'").arg(valueName));
    const QString text = value.toString();
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
#else
    // No registry here: the caller's rule for a missing value applies.
    Q_UNUSED(root);
    Q_UNUSED(keyPath);
    Q_UNUSED(valueName);
    return QString();
#endif
}

} // namespace zarvum
