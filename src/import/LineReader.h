#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace zarvum {

// One line of a log file as the reader hands it out.
struct LogLine {
    QByteArrayView bytes; // the raw line without its line end; valid until the next read
    qint64 number = 0;    // 1-based
    qint64 endOffset = 0; // bytes from the start of the file through the line end
    bool finished = true; // false for a last line without a line end (still being written)
};

// Reads a text log from its start, line by line, in large chunks. A line ends
// at LF or CR LF; a CR that is not followed by LF is dropped and the line goes
// on. A byte 26 (Ctrl-Z) followed by nothing but bytes 26 and line ends is the
// old DOS end-of-file mark: the file ends there, and the text in front of it
// is a finished line that ends where the mark stands. Anywhere else byte 26 is
// an ordinary byte of its line (a logged address can hold one).
class LineReader {
public:
    // Throws Error when the file cannot be opened.
    explicit LineReader(const QString& path, qint64 chunkSize = 1 << 20);

    // The next line, or false at the end of the file.
    bool next(LogLine& line);

    qint64 fileSize() const { return m_fileSize; }
    // Bytes consumed from the file so far (for progress).
    qint64 bytesRead() const { return m_consumed; }

private:
    bool fill();
    qint64 findEndMark();

    QFile m_file;
    QByteArray m_buffer;
    QByteArray m_scratch; // a line with lone CRs taken out
    qint64 m_chunkSize;
    qint64 m_fileSize = 0;
    qsizetype m_begin = 0;     // first unread byte in m_buffer
    qsizetype m_end = 0;       // one past the last valid byte in m_buffer
    qint64 m_bufferOffset = 0; // file offset of m_buffer[0]
    qint64 m_consumed = 0;
    qint64 m_lineNumber = 0;
    bool m_eof = false; // nothing more will come from the file
    bool m_endedByCtrlZ = false;
    qint64 m_endMark = -1; // file offset of the end-of-file mark; -1 without one
};

} // namespace zarvum
