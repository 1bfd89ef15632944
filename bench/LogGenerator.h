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
        : m_state(seed) {}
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
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names[month - 1];
}

// "18/Apr/2006" + sep + "12:34:56"
inline QByteArray logDateTime(const QDateTime& t, char separator)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%s/%04d%c%02d:%02d:%02d", d.day(), monthAbbreviation(d.month()), d.year(), separator, tm.hour(), tm.minute(), tm.second());
    return QByteArray(buf);
}

struct GeneratorOptions {
    std::uint64_t seed = 2006;
    QDateTime start = QDateTime(QDate(2006, 1, 9), QTime(8, 0), Qt::UTC);
    int months = 5; // the lines spread over about this many months
    int users = 0;  // fewer people than the whole office (0: all 50), for small samples
    int sites = 0;  // fewer sites than all 2000 (0: all)
};

// The people and machines of the office, shared by both logs.
class Office {
public:
    explicit Office(Random& random, const GeneratorOptions& options = {})
    {
        // A few Cyrillic names, written in Windows-1251 as old servers did.
        const QList<QByteArray> cyrillic = {"\xc8\xe2\xe0\xed\xee\xe2", "\xcf\xe5\xf2\xf0\xee\xe2\xe0", "\xd1\xe8\xe4\xee\xf0\xee\xe2"};
        static const char* const first[] = {"ivanov", "petrov", "sidorov", "smirnov", "kuznetsov", "popov", "vasiliev", "sokolov", "mikhailov", "novikov"};
        for (int i = 0; i < 47; ++i)
            users.append(QByteArray(first[i % 10]) + (i >= 10 ? QByteArray::number(i / 10) : QByteArray()));
        users += cyrillic;
        for (int i = 0; i < 60; ++i)
            clients.append("192.168." + QByteArray::number(i / 50) + "." + QByteArray::number(10 + i % 50));
        static const char* const zones[] = {".ru", ".com", ".net", ".org", ".su", ".info"};
        static const char* const words[] = {"news", "mail", "shop", "bank", "soft", "forum", "photo", "music", "game", "auto", "travel", "job"};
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
class HttpLogGenerator {
public:
    HttpLogGenerator(qint64 lines, const GeneratorOptions& options = {})
        : m_random(options.seed), m_office(m_random, options), m_time(options.start),
          m_stepSeconds(qMax<double>(0.001, double(options.months) * 30 * 86400 / double(qMax<qint64>(lines, 1))))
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
            line += kind < 80 ? "GET " : kind < 95 ? "POST "
                                                   : "HEAD ";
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
        static const char* const parts[] = {"index", "img", "news", "2006", "catalog", "item", "view", "static", "js", "css", "page", "id"};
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

// Lines of the mail server log in its positional form:
//   [18/Apr/2006 12:34:56] SMTP: from: <ivanov@firm.ru>, to: <x@mail.ru>, size: 2048, client-host: 192.168.0.20
// with a few lines of other services (DSN:, List:) mixed in.
class MailLogGenerator {
public:
    MailLogGenerator(qint64 lines, const GeneratorOptions& options = {})
        : m_random(options.seed ^ 0x6d61696cull), m_office(m_random, options), m_time(options.start),
          m_stepSeconds(qMax<double>(0.001, double(options.months) * 30 * 86400 / double(qMax<qint64>(lines, 1))))
    {
    }

    QByteArray nextLine()
    {
        m_time = m_time.addMSecs(qint64(m_stepSeconds * 2000 * m_random.unit()));
        QByteArray line = "[" + logDateTime(m_time, ' ') + "] ";
        const int kind = m_random.below(100);
        const QByteArray local = m_office.users[m_random.below(m_office.users.size())] + "@firm.ru";
        const QByteArray remote = "contact" + QByteArray::number(m_random.skewed(500)) + "@" + m_office.sites[m_random.skewed(m_office.sites.size())];
        const QByteArray size = QByteArray::number(qint64(std::exp(6.0 + m_random.unit() * 10.0)));
        if (kind < 45) {
            line += "POP3: from: <" + remote + ">, to: <" + local + ">, size: " + size + ", client-host: mail.firm.ru";
        } else if (kind < 94) {
            line += "SMTP: from: <" + local + ">, to: <" + remote + ">, size: " + size + ", client-host: " + m_office.clients[m_random.below(m_office.clients.size())];
        } else if (kind < 97) {
            line += "DSN:  from: <" + remote + ">, to: <" + local + ">, status: delivered";
        } else {
            line += "List: from: <" + local + ">, to: <staff@firm.ru>, size: " + size;
        }
        line += "\r\n";
        return line;
    }

private:
    Random m_random;
    Office m_office;
    QDateTime m_time;
    double m_stepSeconds;
};

// Writes a generated log of `lines` lines to path, a megabyte at a time.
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
