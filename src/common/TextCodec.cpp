/*
 * Turns raw log bytes into text. Bytes that are all below 0x80 are read as Latin-1; otherwise a
 * strict UTF-8 check decides between UTF-8 and the Windows-1251 table, which gives one character
 * per byte. foldCase lowers plain ASCII itself and hands any other text to Qt's case fold.
 */
#include "common/TextCodec.h"

namespace zarvum {

namespace {

// Windows-1251 code points for bytes 0x80..0xFF; 0x98 is undefined in the code
// page and is mapped to U+FFFD.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // 0xC0, 0xC1 and 0xF5..0xFF cannot start a valid sequence. The lead byte fixes how many
        // continuation bytes follow and keeps only its low payload bits.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so that index must be below n; a sequence
        // cut off at the end of the buffer fails.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: for E2 82 AC the value grows 0x2, then 0x82,
            // then 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString decodeWindows1251(QByteArrayView bytes)
{
    // Each byte yields exactly one UTF-16 unit, since every table entry is a char16_t, so the
    // string is sized once and filled in place.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        d[i] = c < 0x80 ? QChar(c) : QChar(kCp1251High[c - 0x80]);
    }
    return out;
}

QString decodeLogText(QByteArrayView bytes)
{
    // Pure ASCII is by far the common case in logs; it needs no validation.
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Latin-1 maps each byte to the same code point, which for ASCII matches UTF-8 decoding
    // without its checks.
    if (ascii)
        return QString::fromLatin1(bytes.data(), bytes.size());
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), bytes.size());
    return decodeWindows1251(bytes);
}

void foldCase(QByteArrayView utf8, QByteArray& out)
{
    // The ASCII result is exactly as long as the input, so out is sized once and its earlier
    // content is overwritten.
    out.resize(utf8.size());
    char* d = out.data();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Beyond ASCII the fold of Qt; plain ASCII, the common case, needs
            // no conversion.
            out = QString::fromUtf8(utf8.data(), utf8.size()).toCaseFolded().toUtf8();
            return;
        }
        d[i] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
}

} // namespace zarvum
