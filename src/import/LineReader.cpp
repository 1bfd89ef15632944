#include "import/LineReader.h"

#include "common/Error.h"

#include <cstring>

namespace zarvum {

namespace {
constexpr char kEndOfFile = 26;
} // namespace

LineReader::LineReader(const QString& path, qint64 chunkSize)
    : m_file(path)
    , m_chunkSize(qMax<qint64>(chunkSize, 16))
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, m_file.errorString()));
    m_fileSize = m_file.size();
    m_endMark = findEndMark();
}

// The offset of the first byte 26 of the tail that holds only bytes 26, CR and
// LF, or -1 when that tail holds no byte 26.
qint64 LineReader::findEndMark()
{
    qint64 mark = -1;
    qint64 end = m_fileSize;
    QByteArray block;
    while (end > 0) {
        const qint64 begin = qMax<qint64>(0, end - 65536);
        if (!m_file.seek(begin))
            break;
        block = m_file.read(end - begin);
        if (block.size() != end - begin)
            break;
        for (qsizetype i = block.size() - 1; i >= 0; --i) {
            const char c = block[i];
            if (c == kEndOfFile)
                mark = begin + i;
            else if (c != '\r' && c != '\n') {
                end = 0;
                break;
            }
        }
        if (end != 0)
            end = begin;
    }
    if (!m_file.seek(0))
        throw Error(QStringLiteral("Ошибка чтения файла «%1»: %2").arg(m_file.fileName(), m_file.errorString()));
    return mark;
}

// Moves the unread tail to the front and appends the next chunk. False when
// the file had nothing more.
bool LineReader::fill()
{
    if (m_eof)
        return false;
    if (m_begin > 0) {
        const qsizetype tail = m_end - m_begin;
        if (tail > 0)
            std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(tail));
        m_bufferOffset += m_begin;
        m_end = tail;
        m_begin = 0;
    }
    if (m_buffer.size() < m_end + m_chunkSize)
        m_buffer.resize(m_end + m_chunkSize);
    qint64 wanted = m_chunkSize;
    if (m_endMark >= 0) {
        // The file ends at its end-of-file mark.
        wanted = qMin(wanted, m_endMark - (m_bufferOffset + m_end));
        if (wanted <= 0) {
            m_eof = true;
            m_endedByCtrlZ = true;
            return false;
        }
    }
    const qint64 got = m_file.read(m_buffer.data() + m_end, wanted);
    if (got < 0)
        throw Error(QStringLiteral("Ошибка чтения файла «%1»: %2").arg(m_file.fileName(), m_file.errorString()));
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += got;
    return true;
}

bool LineReader::next(LogLine& line)
{
    qsizetype scanned = 0; // bytes after m_begin already known to hold no LF
    qsizetype contentEnd = 0;
    qsizetype following = 0;
    bool finished = true;
    for (;;) {
        const char* base = m_buffer.constData();
        const qsizetype from = m_begin + scanned;
        const void* lf = m_end > from ? std::memchr(base + from, '\n', size_t(m_end - from)) : nullptr;
        if (lf) {
            const qsizetype nl = static_cast<const char*>(lf) - base;
            contentEnd = (nl > m_begin && base[nl - 1] == '\r') ? nl - 1 : nl;
            following = nl + 1;
            break;
        }
        scanned = m_end - m_begin;
        if (fill())
            continue;
        if (m_begin >= m_end)
            return false;
        // The last line has no line end. Text cut short by the end-of-file
        // mark is a whole line; text at the plain end of the file may still be being written.
        contentEnd = m_end;
        following = m_end;
        finished = m_endedByCtrlZ;
        break;
    }

    const char* start = m_buffer.constData() + m_begin;
    const qsizetype length = contentEnd - m_begin;
    if (length > 0 && std::memchr(start, '\r', size_t(length))) {
        // A CR that is not part of a line end is dropped; the line goes on.
        m_scratch.resize(length);
        char* out = m_scratch.data();
        for (qsizetype i = 0; i < length; ++i)
            if (start[i] != '\r')
                *out++ = start[i];
        line.bytes = QByteArrayView(m_scratch.constData(), out - m_scratch.constData());
    } else {
        line.bytes = QByteArrayView(start, length);
    }
    line.number = ++m_lineNumber;
    line.endOffset = m_bufferOffset + following;
    line.finished = finished;
    m_begin = following;
    m_consumed = line.endOffset;
    return true;
}

} // namespace zarvum
