#include "import/MailLine.h"

#include <array>
#include <cstring>

namespace zarvum {

namespace {

// The text from the first byte after the marker on.
constexpr qsizetype kFieldsStart = 28;

// A table: the scanner asks this for every byte of every label.
constexpr std::array<bool, 256> kLabelChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    return t;
}();

// The first c in s from `from` on, or -1; memchr without the generic search
// that QByteArrayView::indexOf() sets up for every call.
qsizetype findByte(QByteArrayView s, char c, qsizetype from)
{
    if (from >= s.size())
        return -1;
    const void* hit = std::memchr(s.data() + from, c, size_t(s.size() - from));
    return hit ? static_cast<const char*>(hit) - s.data() : -1;
}

bool isLabelChar(char c)
{
    return kLabelChars[static_cast<unsigned char>(c)];
}

// label equals `lower` in any letter case; `lower` is ASCII lower case.
bool isLabel(QByteArrayView label, QByteArrayView lower)
{
    if (label.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < label.size(); ++i) {
        char c = label[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// The position of the ">" that closes the address opened by the "<" at
// `open`, or -1. A quoted part ("...", with \ escaping the next byte) may hold
// any byte, ">" and "," included.
qsizetype addressEnd(QByteArrayView s, qsizetype open)
{
    // Most addresses hold no quote: then the first ">" closes them.
    const qsizetype close = findByte(s, '>', open + 1);
    if (close < 0 || findByte(s.first(close), '"', open + 1) < 0)
        return close;
    bool quoted = false;
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

struct MailField {
    QByteArrayView label; // empty when the field has none
    QByteArrayView value; // a plain value, trimmed; or the bracketed addresses from the first "<" to the last ">"
    bool addresses = false;
    int addressCount = 0;
    QByteArrayView firstAddress; // inside its brackets, trimmed
};

// Walks "Label: value, Label: <address>, <address>, ..." from left to right.
// A plain value ends at the next comma or the line's end and holds no angle
// bracket; addresses are taken whole, and bracketed items that follow without
// a label of their own belong to the same field. Text that cannot be split for certain stops the
// walk and marks the line ambiguous.
class FieldScanner {
public:
    explicit FieldScanner(QByteArrayView text)
        : m_s(text)
    {
    }

    bool ambiguous() const { return m_ambiguous; }

    bool next(MailField& f)
    {
        skipBlanks(m_pos);
        if (m_pos >= m_s.size() || m_ambiguous)
            return false;
        qsizetype q = m_pos;
        while (q < m_s.size() && isLabelChar(m_s[q]))
            ++q;
        f.label = {};
        if (q > m_pos && q < m_s.size() && m_s[q] == ':') {
            f.label = m_s.sliced(m_pos, q - m_pos);
            m_pos = q + 1;
            skipBlanks(m_pos);
        }
        f.addresses = m_pos < m_s.size() && m_s[m_pos] == '<';
        if (!f.addresses) {
            const qsizetype comma = findByte(m_s, ',', m_pos);
            const qsizetype end = comma < 0 ? m_s.size() : comma;
            f.value = trimmedField(m_s.sliced(m_pos, end - m_pos));
            m_pos = comma < 0 ? m_s.size() : comma + 1;
            // No host, size or word of these logs holds a bracket: one here is
            // the rest of an address whose unquoted ">" ended it early.
            if (findByte(f.value, '<', 0) >= 0 || findByte(f.value, '>', 0) >= 0) {
                m_ambiguous = true;
                return false;
            }
            return true;
        }
        const qsizetype first = m_pos;
        f.addressCount = 0;
        for (;;) {
            const qsizetype close = addressEnd(m_s, m_pos);
            if (close < 0) {
                m_ambiguous = true;
                return false;
            }
            if (f.addressCount++ == 0)
                f.firstAddress = trimmedField(m_s.sliced(m_pos + 1, close - m_pos - 1));
            f.value = m_s.sliced(first, close + 1 - first);
            m_pos = close + 1;
            skipBlanks(m_pos);
            if (m_pos >= m_s.size())
                return true;
            if (m_s[m_pos] == '<')
                continue;
            if (m_s[m_pos] != ',') {
                m_ambiguous = true;
                return false;
            }
            qsizetype after = m_pos + 1;
            skipBlanks(after);
            if (after < m_s.size() && m_s[after] == '<') {
                m_pos = after;
                continue;
            }
            m_pos = m_pos + 1;
            return true;
        }
    }

private:
    void skipBlanks(qsizetype& p) const
    {
        while (p < m_s.size() && isBlank(m_s[p]))
            ++p;
    }

    QByteArrayView m_s;
    qsizetype m_pos = 0;
    bool m_ambiguous = false;
};

// Calls fn(address) for each address of a field the scanner has split, the
// text inside its brackets trimmed.
template <typename Fn>
void forEachAddress(QByteArrayView value, Fn fn)
{
    qsizetype p = 0;
    while (p < value.size()) {
        const qsizetype open = value.indexOf('<', p);
        if (open < 0)
            return;
        const qsizetype close = addressEnd(value, open);
        if (close < 0)
            return;
        fn(trimmedField(value.sliced(open + 1, close - open - 1)));
        p = close + 1;
    }
}

bool isNoAddress(QByteArrayView a)
{
    return a.isEmpty() || a == QByteArrayView("NULL");
}

// The sender: exactly one address. False when the field names several.
bool takeSender(const MailField& f, MailRecord& record)
{
    record.sender = f.firstAddress;
    return f.addressCount == 1;
}

void takeRecipients(const MailField& f, MailRecord& record)
{
    if (f.addressCount == 1) {
        if (!isNoAddress(f.firstAddress))
            record.recipients.append(f.firstAddress);
        return;
    }
    forEachAddress(f.value, [&](QByteArrayView a) {
        if (!isNoAddress(a))
            record.recipients.append(a);
    });
}

// The steps both forms end with once the fields are found.
LineVerdict finish(QByteArrayView line, MailRecord& record, bool haveAddresses, QByteArrayView sizeText)
{
    if (!haveAddresses || isNoAddress(record.sender) || record.recipients.isEmpty()) {
        record.passOver = MailPassOver::NoAddress;
        return LineVerdict::PassOver;
    }
    if (!mailLineDateTime(line, record.dateTime, record.when))
        return LineVerdict::NotLogLine;
    // An empty or missing size stores 0: the message is still counted, only
    // its bytes are unknown.
    record.size = 0;
    if (!sizeText.isEmpty() && !parseCount(sizeText, record.size))
        return LineVerdict::NotLogLine;
    if (record.direction == 1)
        record.host = {};
    return LineVerdict::Store;
}

// "POP3:" and "SMTP:": the first two fields are sender and recipient.
LineVerdict parsePositional(QByteArrayView line, MailRecord& record)
{
    FieldScanner scanner(fieldAt(line, kFieldsStart, line.size()));
    MailField f;
    int index = 0;
    bool haveAddresses = true, haveSize = false, haveHost = false;
    QByteArrayView sizeText;
    record.host = {};
    while (scanner.next(f)) {
        if (index == 0) {
            if (!f.addresses)
                haveAddresses = false;
            else if (!takeSender(f, record))
                return LineVerdict::NotLogLine;
        } else if (index == 1) {
            if (f.addresses)
                takeRecipients(f, record);
            else
                haveAddresses = false;
        } else if (f.addresses) {
            return LineVerdict::NotLogLine; // this form has no third address
        } else if (isLabel(f.label, "size")) {
            if (haveSize)
                return LineVerdict::NotLogLine;
            haveSize = true;
            sizeText = f.value;
        } else if (isLabel(f.label, "client-host") || isLabel(f.label, "sender-host")) {
            if (haveHost)
                return LineVerdict::NotLogLine;
            haveHost = true;
            record.host = f.value;
        }
        ++index;
    }
    if (scanner.ambiguous())
        return LineVerdict::NotLogLine;
    return finish(line, record, haveAddresses && index >= 2, sizeText);
}

// "Recv:": every value by its label.
LineVerdict parseReception(QByteArrayView line, MailRecord& record)
{
    FieldScanner scanner(fieldAt(line, kFieldsStart, line.size()));
    MailField f;
    QByteArrayView service, sizeText;
    bool haveService = false, haveFrom = false, haveTo = false, haveSize = false, haveHost = false;
    bool addressesOk = true;
    record.host = {};
    auto once = [](bool& seen) {
        const bool first = !seen;
        seen = true;
        return first;
    };
    while (scanner.next(f)) {
        if (isLabel(f.label, "service")) {
            if (!once(haveService))
                return LineVerdict::NotLogLine;
            service = f.value;
        } else if (isLabel(f.label, "from")) {
            if (!once(haveFrom))
                return LineVerdict::NotLogLine;
            if (!f.addresses)
                addressesOk = false;
            else if (!takeSender(f, record))
                return LineVerdict::NotLogLine;
        } else if (isLabel(f.label, "to")) {
            if (!once(haveTo))
                return LineVerdict::NotLogLine;
            if (f.addresses)
                takeRecipients(f, record);
        } else if (isLabel(f.label, "size")) {
            if (!once(haveSize))
                return LineVerdict::NotLogLine;
            sizeText = f.value;
        } else if (isLabel(f.label, "sender-host")) {
            if (!once(haveHost))
                return LineVerdict::NotLogLine;
            record.host = f.value;
        }
    }
    if (scanner.ambiguous() || !haveService)
        return LineVerdict::NotLogLine;
    if (isLabel(service, "pop3")) {
        record.direction = 1;
    } else if (isLabel(service, "smtp") || isLabel(service, "http")) {
        record.direction = 2;
    } else {
        record.passOver = MailPassOver::OtherService;
        return LineVerdict::PassOver;
    }
    return finish(line, record, addressesOk && haveFrom && haveTo, sizeText);
}

} // namespace

bool mailLineDateTime(QByteArrayView line, QByteArrayView& dateTime, LogDateTime& when)
{
    const QByteArrayView d = trimmedField(fieldAt(line, 1, 20));
    if (!parseLogDateTime(d, when))
        return false;
    dateTime = d;
    return true;
}

LineVerdict parseMailLine(QByteArrayView line, MailRecord& record)
{
    record.sender = {};
    record.recipients.clear();
    record.passOver = MailPassOver::OtherLine;
    const QByteArrayView marker = trimmedField(fieldAt(line, 23, 5));
    if (marker == QByteArrayView("POP3:")) {
        record.direction = 1;
        return parsePositional(line, record);
    }
    if (marker == QByteArrayView("SMTP:")) {
        record.direction = 2;
        return parsePositional(line, record);
    }
    if (marker == QByteArrayView("Recv:"))
        return parseReception(line, record);
    if (marker == QByteArrayView("Sent:"))
        record.passOver = MailPassOver::Delivery;
    else if (marker == QByteArrayView("DSN:") || marker == QByteArrayView("List:"))
        record.passOver = MailPassOver::OtherService;
    return LineVerdict::PassOver;
}

} // namespace zarvum
