#pragma once

// Synthetic server logs for benchmarks and sample files: seeded, so the same
// seed always gives the same bytes, and shaped like the logs of a small office
// (a few dozen users, a few thousand sites with a long tail, months of lines).

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zarvum::bench {

// splitmix64: tiny, fast and identical on every platform, unlike the
// distributions of <random>.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= value < n
    int below(int n) { return int(next() % std::uint64_t(n)); }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // A Zipf-like pick among n items: item 0 is the most popular.
    int skewed(int n) { return qMin(n - 1, int(std::pow(double(n), unit())) - 1); }

private:
    std::uint64_t m_state;
};

inline const char* monthAbbreviation(int month)
{
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names[month - 1];
}

// "18/Apr/2006" + sep + "12:34:56"
inline QByteArray logDateTime(const QDateTime& t, char separator)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%s/%04d%c%02d:%02d:%02d", d.day(), monthAbbreviation(d.month()), d.year(),
                  separator, tm.hour(), tm.minute(), tm.second());
    return QByteArray(buf);
}

// The two forms of the mail server log. The first 6.x releases write one
// line per message and recipient:
//   [18/Apr/2006 12:34:56] SMTP: from: <ivanov@firm.ru>, to: <x@mail.ru>, size: 2048, client-host: 192.168.0.20
// later releases a reception line per message and a delivery line per recipient:
//   [18/Apr/2006 12:34:56] Recv: Queue-ID: 443c3f0-00000001, Service: SMTP, From: <ivanov@firm.ru>, To: <x@mail.ru>, Size: 2048, Sender-Host: 192.168.0.20
//   [18/Apr/2006 12:34:56] Sent: Queue-ID: 443c3f0-00000001, Recipient: <x@mail.ru>, Result: delivered, Status: 2.0.0
enum class MailForm {
    Positional,
    Reception,
};

struct GeneratorOptions {
    std::uint64_t seed = 2006;
    QDateTime start = QDateTime(QDate(2006, 1, 9), QTime(8, 0), Qt::UTC);
    int months = 5; // the lines spread over about this many months
    int users = 0;  // fewer people than the whole office (0: all 50), for small samples
    int sites = 0;  // fewer sites than all 2000 (0: all)
    MailForm mailForm = MailForm::Positional;
};

// The people and machines of the office, shared by both logs.
class Office {
public:
    explicit Office(Random& random, const GeneratorOptions& options = {})
    {
        // A few Cyrillic names, written in Windows-1251 as old servers did.
        const QList<QByteArray> cyrillic = {"\xc8\xe2\xe0\xed\xee\xe2", "\xcf\xe5\xf2\xf0\xee\xe2\xe0",
                                            "\xd1\xe8\xe4\xee\xf0\xee\xe2"};
        static const char* const first[] = {"ivanov", "petrov",   "sidorov", "smirnov",   "kuznetsov",
                                            "popov",  "vasiliev", "sokolov", "mikhailov", "novikov"};
        for (int i = 0; i < 47; ++i)
            users.append(QByteArray(first[i % 10]) + (i >= 10 ? QByteArray::number(i / 10) : QByteArray()));
        users += cyrillic;
        for (int i = 0; i < 60; ++i)
            clients.append("192.168." + QByteArray::number(i / 50) + "." + QByteArray::number(10 + i % 50));
        static const char* const zones[] = {".ru", ".com", ".net", ".org", ".su", ".info"};
        static const char* const words[] = {"news",  "mail",  "shop", "bank", "soft",   "forum",
                                            "photo", "music", "game", "auto", "travel", "job"};
        for (int i = 0; i < 2000; ++i) {
            QByteArray host = i % 3 == 0 ? "www." : "";
            host += words[random.below(12)];
            host += QByteArray::number(i);
            host += zones[random.below(6)];
            sites.append(host);
        }
        if (options.users > 0 && options.users < users.size()) {
            // Keep one Cyrillic name among the few, so samples show one too.
            users = users.mid(0, options.users - 1) + QList<QByteArray>{cyrillic.first()};
            clients = clients.mid(0, options.users + 1);
        }
        if (options.sites > 0 && options.sites < sites.size())
            sites = sites.mid(0, options.sites);
    }
    QList<QByteArray> users;
    QList<QByteArray> clients;
    QList<QByteArray> sites;
};

// Lines of the WinRoute HTTP log:
//   192.168.0.15 - ivanov [18/Apr/2006:12:34:56 +0400] "GET http://news1.ru/a/b.html HTTP/1.1" 200 5120 +4
class WebLogGenerator {
public:
    WebLogGenerator(qint64 lines, const GeneratorOptions& options = {})
        : m_random(options.seed)
        , m_office(m_random, options)
        , m_time(options.start)
        , m_stepSeconds(qMax<double>(0.001, double(options.months) * 30 * 86400 / double(qMax<qint64>(lines, 1))))
    {
    }

    QByteArray nextLine()
    {
        advance();
        QByteArray line;
        line.reserve(256);
        const int who = m_random.below(m_office.users.size());
        line += m_office.clients[who % m_office.clients.size()];
        line += " - ";
        line += m_office.users[who];
        line += " [";
        line += logDateTime(m_time, ':');
        line += " +0400] \"";
        const QByteArray& host = m_office.sites[m_random.skewed(m_office.sites.size())];
        const int kind = m_random.below(100);
        if (kind < 5) {
            line += "CONNECT " + host + ":443 HTTP/1.0\" 200 ";
        } else {
            line += kind < 80 ? "GET " : kind < 95 ? "POST " : "HEAD ";
            // Addresses of 20 to 200 characters.
            QByteArray url = "http://" + host + "/";
            const int target = 20 + m_random.below(181);
            while (url.size() < target)
                appendPathPart(url);
            line += url.left(target);
            line += " HTTP/1.1\" ";
            line += m_random.below(10) == 0 ? "304 " : "200 ";
        }
        line += QByteArray::number(size());
        line += " +";
        line += QByteArray::number(m_random.below(9) + 1);
        line += "\r\n";
        return line;
    }

private:
    void advance() { m_time = m_time.addMSecs(qint64(m_stepSeconds * 2000 * m_random.unit())); }

    void appendPathPart(QByteArray& url)
    {
        static const char* const parts[] = {"index", "img",    "news", "2006", "catalog", "item",
                                            "view",  "static", "js",   "css",  "page",    "id"};
        const char* part = parts[m_random.below(12)];
        if (url.contains('?'))
            url += QByteArray("&") + part + "=" + QByteArray::number(m_random.below(1000));
        else if (m_random.below(6) == 0)
            url += part + QByteArray(".html?id=") + QByteArray::number(m_random.below(100000));
        else
            url += part + QByteArray("/");
    }

    // Mostly small pages and pictures, sometimes a download of megabytes.
    qint64 size()
    {
        const double u = m_random.unit();
        if (u < 0.05)
            return 0;
        return qint64(std::exp(4.0 + u * u * 13.0)); // 55 bytes to 24 MB, a few KB typical
    }

    Random m_random;
    Office m_office;
    QDateTime m_time;
    double m_stepSeconds;
};

// Messages of the office's mail: mostly incoming (POP3) and outgoing (SMTP,
// some from webmail, some to several recipients), with a few messages of other
// services (DSN, List) mixed in. The same seed gives the same messages in
// either form, so reports over the two logs must be equal.
class MailLogGenerator {
public:
    MailLogGenerator(qint64 messages, const GeneratorOptions& options = {})
        : m_random(options.seed ^ 0x6d61696cull)
        , m_extra(options.seed ^ 0x7265637670ull)
        , m_office(m_random, options)
        , m_time(options.start)
        , m_stepSeconds(qMax<double>(0.001, double(options.months) * 30 * 86400 / double(qMax<qint64>(messages, 1))))
        , m_form(options.mailForm)
    {
    }

    // Every line of the next message, each ended by CR LF.
    QByteArray nextLine()
    {
        m_time = m_time.addMSecs(qint64(m_stepSeconds * 2000 * m_random.unit()));
        const QByteArray head = "[" + logDateTime(m_time, ' ') + "] ";
        const int kind = m_random.below(100);
        const QByteArray local = m_office.users[m_random.below(m_office.users.size())] + "@firm.ru";
        const QByteArray remote = remoteAddress(m_random);
        const QByteArray size = QByteArray::number(qint64(std::exp(6.0 + m_random.unit() * 10.0)));
        // What the first form does not show comes from a stream of its own, so
        // the first form's lines stay those of one recipient per message.
        const int extra = m_extra.below(100);
        const bool webmail = extra < 20;
        QList<QByteArray> recipients{remote};
        if (kind >= 45 && kind < 94 && extra >= 85)
            for (int i = extra < 95 ? 1 : 2; i > 0; --i)
                recipients.append(remoteAddress(m_extra));
        const QByteArray queue = QByteArray::number(m_time.toSecsSinceEpoch(), 16) + "-" +
                                 QByteArray::number(++m_queue, 16).rightJustified(8, '0');

        QByteArray out;
        if (kind < 45) {
            if (m_form == MailForm::Positional) {
                out += head + "POP3: from: <" + remote + ">, to: <" + local + ">, size: " + size +
                       ", client-host: mail.firm.ru\r\n";
            } else {
                out += head + "Recv: Queue-ID: " + queue + ", Service: POP3, From: <" + remote + ">, To: <" + local +
                       ">, Size: " + size + "\r\n";
                out += sent(head, queue, local);
            }
        } else if (kind < 94) {
            const QByteArray& client = m_office.clients[m_random.below(m_office.clients.size())];
            if (m_form == MailForm::Positional) {
                for (const QByteArray& to : recipients)
                    out += head + "SMTP: from: <" + local + ">, to: <" + to + ">, size: " + size +
                           ", client-host: " + client + "\r\n";
            } else {
                out += head + "Recv: Queue-ID: " + queue + (webmail ? ", Service: HTTP" : ", Service: SMTP") +
                       ", From: <" + local + ">, To: <" + recipients.join(">, <") + ">, Size: " + size;
                if (extra % 2 == 0)
                    out += ", User: " + local;
                out += ", Sender-Host: " + client;
                if (extra % 3 == 0)
                    out += ", SSL: yes";
                out += "\r\n";
                for (const QByteArray& to : recipients)
                    out += sent(head, queue, to);
            }
        } else if (kind < 97) {
            if (m_form == MailForm::Positional)
                out += head + "DSN:  from: <" + remote + ">, to: <" + local + ">, status: delivered\r\n";
            else
                out += head + "Recv: Queue-ID: " + queue + ", Service: DSN, From: <>, To: <" + local +
                       ">, Size: " + size + ", Report: failed\r\n";
        } else {
            if (m_form == MailForm::Positional)
                out += head + "List: from: <" + local + ">, to: <staff@firm.ru>, size: " + size + "\r\n";
            else
                out += head + "Recv: Queue-ID: " + queue + ", Service: List, From: <" + local +
                       ">, To: <staff@firm.ru>, Size: " + size + "\r\n";
        }
        return out;
    }

private:
    QByteArray remoteAddress(Random& random)
    {
        return "contact" + QByteArray::number(random.skewed(500)) + "@" +
               m_office.sites[random.skewed(m_office.sites.size())];
    }
    static QByteArray sent(const QByteArray& head, const QByteArray& queue, const QByteArray& to)
    {
        return head + "Sent: Queue-ID: " + queue + ", Recipient: <" + to + ">, Result: delivered, Status: 2.0.0\r\n";
    }

    Random m_random;
    Random m_extra;
    Office m_office;
    QDateTime m_time;
    double m_stepSeconds;
    MailForm m_form;
    qint64 m_queue = 0;
};

// Writes a generated log of `lines` lines (of the mail log: messages) to path,
// a megabyte at a time.
// Returns false, with the reason in *error, when the file cannot be written.
template <typename Generator>
bool writeGeneratedLog(const QString& path, qint64 lines, const GeneratorOptions& options, QString* error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    Generator generator(lines, options);
    QByteArray chunk;
    for (qint64 i = 0; i < lines; ++i) {
        chunk += generator.nextLine();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return true;
}

} // namespace zarvum::bench
