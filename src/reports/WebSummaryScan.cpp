#include "reports/WebSummaryScan.h"

#include "common/Error.h"
#include "common/TextCodec.h"
#include "reports/ReportRequest.h"
#include "reports/SqlFilter.h"
#include "store/BulkSelect.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/WebGroups.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zarvum {

namespace {

// The two fields of a size sum that ReportRows::size() reads.
qint64 sizeHigh(WideSum sum)
{
    return qint64(sum >> 32);
}
qint64 sizeLow(WideSum sum)
{
    return qint64(sum & 0xffffffff);
}

std::string_view viewOf(QByteArrayView bytes)
{
    return std::string_view(bytes.data() ? bytes.data() : "", size_t(bytes.size()));
}

quint64 load64(const char* p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}
quint64 load32(const char* p)
{
    quint32 w;
    std::memcpy(&w, p, 4);
    return w;
}

// Whether two texts are equal, compared a word at a time: the texts of a log
// are short and a call of memcmp cost more than the comparison.
bool sameBytes(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (load64(a.data() + i) != load64(b.data() + i))
                return false;
        }
        return load64(a.data() + n - 8) == load64(b.data() + n - 8);
    }
    if (n >= 4)
        return load32(a.data()) == load32(b.data()) && load32(a.data() + n - 4) == load32(b.data() + n - 4);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Whether a text is its own case fold: ASCII without capitals, by far the
// common spelling of a site. Eight bytes at a time, as it is asked of every
// row's site.
bool isOwnFold(std::string_view text)
{
    constexpr quint64 ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    auto ownFold = [](quint64 w) {
        if (w & high)
            return false;
        // Every byte is below 0x80, so no sum carries into the next byte: a
        // byte plus 0x3f reaches 0x80 from 'A' up, plus 0x25 from '[' up.
        return ((w + 0x3f * ones) & ~(w + 0x25 * ones) & high) == 0;
    };
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if (!ownFold(load64(text.data() + i)))
            return false;
    }
    quint64 tail = 0; // zero bytes are neither capitals nor beyond ASCII
    std::memcpy(&tail, text.data() + i, text.size() - i);
    return ownFold(tail);
}

// A hash of a short text, a few multiplications for the texts of a log (a
// 128-bit product folded in two, as wyhash mixes), seeded afresh for every
// pass so that no chosen set of user names or sites can be made to collide
// and slow the pass down beyond linear.
class TextHash {
public:
    TextHash()
        : m_seed(QRandomGenerator::global()->generate64())
        , m_secret(QRandomGenerator::global()->generate64() | 1)
    {
    }

    quint64 operator()(std::string_view text) const
    {
        const char* p = text.data();
        const size_t n = text.size();
        quint64 seed = m_seed;
        quint64 a = 0, b = 0;
        if (n <= 16) {
            if (n >= 8) {
                a = load64(p);
                b = load64(p + n - 8);
            } else if (n >= 4) {
                a = load32(p);
                b = load32(p + n - 4);
            } else if (n > 0) {
                a = quint64(quint8(p[0])) << 16 | quint64(quint8(p[n / 2])) << 8 | quint8(p[n - 1]);
            }
        } else {
            size_t left = n;
            for (; left > 16; left -= 16, p += 16)
                seed = mix(load64(p) ^ m_secret, load64(p + 8) ^ seed);
            // The last 16 bytes, overlapping the blocks before when shorter.
            a = load64(p + left - 16);
            b = load64(p + left - 8);
        }
        return mix(m_secret ^ n, mix(a ^ m_secret, b ^ seed));
    }

private:
    static quint64 mix(quint64 a, quint64 b)
    {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return quint64(product) ^ quint64(product >> 64);
    }

    quint64 m_seed;
    quint64 m_secret;
};

// The distinct values of one column, numbered in order of appearance, with
// their summed sizes. NULL is a value of its own, apart from the empty text.
// A folding dimension groups texts by their case fold and keeps the folded
// spelling.
class Dimension {
public:
    explicit Dimension(bool fold = false)
        : m_fold(fold)
    {
    }

    // The number of a row's value, -1 for a value that is neither text nor
    // NULL; calls onNew(id) the first time a value appears.
    template <typename OnNew>
    int idOf(const BulkSelect::Value& value, OnNew&& onNew)
    {
        if (value.type == BulkSelect::Type::Null) {
            if (m_nullId < 0) {
                m_nullId = add(std::nullopt);
                onNew(m_nullId);
            }
            return m_nullId;
        }
        if (value.type != BulkSelect::Type::Text)
            return -1;
        const std::string_view raw = viewOf(value.text);
        // Logs come in runs of one user, address, site and day.
        if (m_lastId >= 0 && sameBytes(raw, m_lastIsKey ? bytes(m_lastId) : std::string_view(m_lastRaw)))
            return m_lastId;
        std::string_view key = raw;
        const bool isKey = !m_fold || isOwnFold(raw);
        if (!isKey) {
            foldCase(value.text, m_folded);
            key = viewOf(m_folded);
        }
        const quint64 hash = m_hash(key);
        int id = lookup(key, hash);
        if (id < 0) {
            id = add(key);
            place(id, hash);
            onNew(id);
        }
        m_lastId = id;
        // Only a spelling apart from its fold is copied; the common one is
        // compared with the value's own bytes.
        m_lastIsKey = isKey;
        if (!isKey)
            m_lastRaw.assign(raw);
        return id;
    }
    int idOf(const BulkSelect::Value& value)
    {
        return idOf(value, [](int) {});
    }

    // Forgets the lookup of values by text once the rows are read: the
    // tables need the values and sums only.
    void seal()
    {
        std::vector<int>().swap(m_slots);
        m_textCount = 0;
    }

    // Adds a passing row's size.
    void add(int id, qint64 size)
    {
        m_hit[size_t(id)] = true;
        qint64& sum = m_sums[size_t(id)];
        qint64 next;
        if (m_wide.empty() && !__builtin_add_overflow(sum, size, &next)) {
            sum = next;
            return;
        }
        addWide(id, size);
    }

    size_t size() const { return m_sums.size(); }
    std::optional<std::string_view> value(int id) const
    {
        if (id == m_nullId)
            return std::nullopt;
        return bytes(id);
    }
    QVariant text(int id) const
    {
        const std::optional<std::string_view> v = value(id);
        return v ? QVariant(QString::fromUtf8(v->data(), qsizetype(v->size()))) : QVariant();
    }
    bool hit(int id) const { return m_hit[size_t(id)]; }
    WideSum sum(int id) const
    {
        if (!m_wide.empty()) {
            const auto wide = m_wide.find(id);
            if (wide != m_wide.end())
                return wide->second;
        }
        return m_sums[size_t(id)];
    }

private:
    // The rare case of add(): a sum that has left 64 bits, or may now.
    [[gnu::noinline]] void addWide(int id, qint64 size)
    {
        const auto wide = m_wide.find(id);
        if (wide != m_wide.end()) {
            wide->second += size;
            return;
        }
        qint64& sum = m_sums[size_t(id)];
        qint64 next;
        if (__builtin_add_overflow(sum, size, &next))
            m_wide.emplace(id, WideSum(sum) + size);
        else
            sum = next;
    }

    // The id of a text value, -1 when it is new: open addressing over the
    // ids, the texts themselves kept once in m_texts.
    int lookup(std::string_view key, quint64 hash) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int id = m_slots[i];
            if (id < 0 || sameBytes(bytes(id), key))
                return id;
        }
    }
    void place(int id, quint64 hash)
    {
        if ((m_textCount + 1) * 2 > m_slots.size()) {
            std::vector<int> old(std::max<size_t>(64, m_slots.size() * 2), -1);
            old.swap(m_slots);
            for (int kept : old) {
                if (kept >= 0)
                    put(kept, m_hash(bytes(kept)));
            }
        }
        put(id, hash);
        ++m_textCount;
    }
    void put(int id, quint64 hash)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = id;
    }

    // The bytes of value id (empty for NULL).
    std::string_view bytes(int id) const
    {
        const size_t from = m_ends[size_t(id)];
        return std::string_view(m_texts.data() + from, m_ends[size_t(id) + 1] - from);
    }

    int add(std::optional<std::string_view> value)
    {
        if (value)
            m_texts.append(*value);
        m_ends.push_back(m_texts.size());
        m_sums.push_back(0);
        m_hit.push_back(false);
        return int(m_sums.size() - 1);
    }

    bool m_fold;
    TextHash m_hash;
    std::vector<int> m_slots; // ids of text values by hash, -1 for a free slot
    size_t m_textCount = 0;
    // Every value's bytes one after the other, value id from m_ends[id] to
    // m_ends[id + 1]: a million distinct sites cost their bytes and a few
    // words each, not a string object apiece.
    std::string m_texts;
    std::vector<size_t> m_ends{0};
    std::vector<qint64> m_sums;
    std::unordered_map<int, WideSum> m_wide; // the sums that left 64 bits
    std::vector<bool> m_hit;
    int m_nullId = -1;
    int m_lastId = -1;        // the last text value
    bool m_lastIsKey = false; // whether it was read as its key's own bytes
    std::string m_lastRaw;    // else the text as read
    QByteArray m_folded;
};

// Order of the statements: the larger sum first, then the key in the engine's
// order (NULL first, then the bytes).
template <typename Key>
void sortBySum(std::vector<std::pair<Key, WideSum>>& groups)
{
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
}

// The rows of a table of one label column read straight from a dimension, so
// that a table of a million sites is not first copied into QVariants.
class LabelRows : public ReportRows {
public:
    LabelRows(QString field, std::shared_ptr<Dimension> dim)
        : m_field(std::move(field))
        , m_dim(std::move(dim))
    {
        m_dim->seal();
        for (int id = 0; id < int(m_dim->size()); ++id) {
            if (m_dim->hit(id))
                m_ids.push_back(id);
        }
        // The larger sum first, then the value in the engine's order (NULL
        // first, then the bytes), as the statements order their groups.
        const Dimension& d = *m_dim;
        std::sort(m_ids.begin(), m_ids.end(), [&d](int a, int b) {
            if (d.sum(a) != d.sum(b))
                return d.sum(a) > d.sum(b);
            return d.value(a) < d.value(b);
        });
    }

    bool next() override { return ++m_row < qsizetype(m_ids.size()); }
    QString text(const QString& field) const override
    {
        const QVariant v = value(field);
        return v.isNull() ? QString() : v.toString();
    }
    qint64 number(const QString& field) const override
    {
        const QVariant v = value(field);
        return v.isNull() ? 0 : v.toLongLong();
    }
    QVariant value(const QString& field) const override
    {
        const int id = m_ids[size_t(m_row)];
        const std::optional<std::string_view> key = m_dim->value(id);
        const WideSum sum = m_dim->sum(id);
        if (field.compare(m_field, Qt::CaseInsensitive) == 0)
            return key ? QVariant(QString::fromUtf8(key->data(), qsizetype(key->size()))) : QVariant();
        if (field.compare(QLatin1String("SizesHi"), Qt::CaseInsensitive) == 0)
            return sizeHigh(sum);
        if (field.compare(QLatin1String("SizesLo"), Qt::CaseInsensitive) == 0)
            return sizeLow(sum);
        throw Error(QStringLiteral("Поле «%1» не найдено в результате запроса").arg(field));
    }

private:
    QString m_field;
    std::shared_ptr<Dimension> m_dim;
    std::vector<int> m_ids;
    qsizetype m_row = -1;
};

// GroupedRows read as a statement's rows, owning them.
class OwnedGroupedRows : public ReportRows {
public:
    explicit OwnedGroupedRows(GroupedRows rows)
        : m_rows(std::move(rows))
        , m_reader(m_rows)
    {
    }
    bool next() override { return m_reader.next(); }
    QString text(const QString& field) const override { return m_reader.text(field); }
    qint64 number(const QString& field) const override { return m_reader.number(field); }
    QVariant value(const QString& field) const override { return m_reader.value(field); }

private:
    GroupedRows m_rows;
    GroupedRowsReader m_reader;
};

// The UTF-8 texts of a list, for judging values by their bytes.
std::unordered_set<std::string> utf8Set(const QStringList& texts)
{
    std::unordered_set<std::string> out;
    for (const QString& t : texts)
        out.insert(t.toStdString());
    return out;
}

// A table of one label column from groups the engine summed, in the order
// of LabelRows.
std::unique_ptr<ReportRows> labelRowsOf(const QString& field, std::vector<TextGroup>& groups)
{
    std::sort(groups.begin(), groups.end(), [](const TextGroup& a, const TextGroup& b) {
        if (a.sum != b.sum)
            return a.sum > b.sum;
        return a.key < b.key;
    });
    GroupedRows rows;
    rows.fields = QStringList{field, QStringLiteral("SizesHi"), QStringLiteral("SizesLo")};
    for (const TextGroup& g : groups)
        rows.rows.append(QVariantList{g.key ? QVariant(QString::fromStdString(*g.key)) : QVariant(), sizeHigh(g.sum),
                                      sizeLow(g.sum)});
    return std::make_unique<OwnedGroupedRows>(std::move(rows));
}

GroupedRows
monthRowsOf(const std::vector<std::pair<std::pair<std::optional<qint64>, std::optional<qint64>>, WideSum>>& groups)
{
    GroupedRows monthRows;
    monthRows.fields = QStringList{QStringLiteral("mounth1"), QStringLiteral("Years"), QStringLiteral("SizesHi"),
                                   QStringLiteral("SizesLo")};
    for (const auto& [key, sum] : groups)
        monthRows.rows.append(QVariantList{key.second ? QVariant(*key.second) : QVariant(),
                                           key.first ? QVariant(*key.first) : QVariant(), sizeHigh(sum), sizeLow(sum)});
    return monthRows;
}

} // namespace

QStringList scanDistinct(Database& db, const QString& column, const QString& table, const SqlFilter& filter)
{
    Dimension values;
    QStringList out;
    BulkSelect rows(db, QLatin1String("SELECT ") + column + QLatin1String(" FROM ") + table + filter.whereClause(),
                    filter.binds);
    while (rows.next()) {
        if (values.idOf(rows.value(0), [&](int id) { out << values.text(id).toString(); }) < 0) {
            // A number or binary value in a text column: leave it to the engine.
            out.clear();
            RowSet distinct = db.select(QLatin1String("SELECT DISTINCT ") + column + QLatin1String(" FROM ") + table +
                                            filter.whereClause(),
                                        filter.binds);
            while (distinct.next())
                out << distinct.text(column);
            return out;
        }
    }
    return out;
}

namespace {

// Each distinct site is judged once, by its bytes, with what the statements'
// condition means: a site is charged when its fold begins with the fold of
// no item of the site list (siteExclusion()), and a NULL site only when the
// list is empty.
SiteJudge siteJudgeOf(const ReportRequest& request)
{
    std::vector<std::string> excluded;
    if (request.siteListActive) {
        for (const QString& item : siteListItems(request.siteList))
            excluded.push_back(item.toCaseFolded().toStdString());
    }
    return [excluded = std::move(excluded)](const std::optional<std::string_view>& folded) {
        if (!folded)
            return excluded.empty();
        for (const std::string& item : excluded) {
            if (folded->substr(0, item.size()) == item)
                return false;
        }
        return true;
    };
}

// The four tables from the groups a server summed.
WebSummaryRows rowsOfGroups(WebGroups& grouped)
{
    WebSummaryRows out;
    out[0] = labelRowsOf(schema::Users, grouped.users);
    out[1] = labelRowsOf(schema::IPklient, grouped.addresses);
    out[3] = labelRowsOf(schema::Syte, grouped.sites);
    std::vector<std::pair<std::pair<std::optional<qint64>, std::optional<qint64>>, WideSum>> months;
    for (const MonthGroup& m : grouped.months)
        months.push_back({{m.year, m.month}, m.sum});
    sortBySum(months);
    out[2] = std::make_unique<OwnedGroupedRows>(monthRowsOf(months));
    return out;
}

// The sums of one pass: per user, client address and site (shared with the
// label tables that show them) and per date text.
struct PassSums {
    std::shared_ptr<Dimension> users = std::make_shared<Dimension>();
    std::shared_ptr<Dimension> addresses = std::make_shared<Dimension>();
    std::shared_ptr<Dimension> sites = std::make_shared<Dimension>(true);
    Dimension days;
};

// Reads the period's rows once and adds each row of a checked user and a
// charged site to its user, address, site and day. A user passes when it is
// one of the checked users exactly (Users IN (...)), judged once per distinct
// user. False when a value is one the pass does not reproduce exactly.
bool sumPeriodRows(Database& db, const SqlFilter& period, const ReportRequest& request, const SiteJudge& siteCharged,
                   PassSums& sums)
{
    const std::unordered_set<std::string> checkedUsers = utf8Set(request.users);
    Dimension& users = *sums.users;
    Dimension& addresses = *sums.addresses;
    Dimension& sites = *sums.sites;
    std::vector<bool> userPasses, sitePasses;
    BulkSelect rows(db, QLatin1String("SELECT Users, IPklient, Syte, Datka, Sizes FROM http") + period.whereClause(),
                    period.binds);
    while (rows.next()) {
        const int user = users.idOf(rows.value(0), [&](int id) {
            const auto v = users.value(id);
            userPasses.push_back(v && checkedUsers.count(std::string(*v)) > 0);
        });
        if (user < 0)
            return false;
        if (!userPasses[size_t(user)])
            continue;
        const int site = sites.idOf(rows.value(2), [&](int id) { sitePasses.push_back(siteCharged(sites.value(id))); });
        if (site < 0)
            return false;
        if (!sitePasses[size_t(site)])
            continue;
        // Sum() leaves NULL out; a group of NULL sizes reads as 0 as well.
        const BulkSelect::Value size = rows.value(4);
        if (size.type != BulkSelect::Type::Integer && size.type != BulkSelect::Type::Null)
            return false;
        const int address = addresses.idOf(rows.value(1));
        const int day = sums.days.idOf(rows.value(3));
        if (address < 0 || day < 0)
            return false;
        users.add(user, size.integer);
        addresses.add(address, size.integer);
        sites.add(site, size.integer);
        sums.days.add(day, size.integer);
    }
    return true;
}

// The month table from the day sums: the engine's Month() and Year() of each
// distinct date text, so that a date it does not read groups as it does.
GroupedRows monthRowsOfDays(Database& db, const Dimension& days)
{
    using MonthKey = std::pair<std::optional<qint64>, std::optional<qint64>>; // year, month
    std::map<MonthKey, WideSum> months;
    for (int id = 0; id < int(days.size()); ++id) {
        if (!days.hit(id))
            continue;
        RowSet r = db.select(QStringLiteral("SELECT Month(?) AS m, Year(?) AS y"), {days.text(id), days.text(id)});
        r.next();
        const MonthKey key{r.isNull(QStringLiteral("y")) ? std::nullopt
                                                         : std::optional<qint64>(r.number(QStringLiteral("y"))),
                           r.isNull(QStringLiteral("m")) ? std::nullopt
                                                         : std::optional<qint64>(r.number(QStringLiteral("m")))};
        months[key] += days.sum(id);
    }
    std::vector<std::pair<MonthKey, WideSum>> monthGroups(months.begin(), months.end());
    sortBySum(monthGroups);
    return monthRowsOf(monthGroups);
}

} // namespace

std::optional<WebSummaryRows> scanWebSummary(Database& db, const ReportRequest& request)
{
    const SqlFilter period = periodFilter(request.start, request.end);
    const SiteJudge siteCharged = siteJudgeOf(request);
    // A server sums the groups itself: reading every row out of it costs
    // several times the whole grouping.
    if (std::optional<WebGroups> grouped = groupWebRows(db, period.sql, period.binds, request.users, siteCharged))
        return rowsOfGroups(*grouped);

    PassSums sums;
    if (!sumPeriodRows(db, period, request, siteCharged, sums))
        return std::nullopt;
    WebSummaryRows out;
    out[0] = std::make_unique<LabelRows>(schema::Users, sums.users);
    out[1] = std::make_unique<LabelRows>(schema::IPklient, sums.addresses);
    out[2] = std::make_unique<OwnedGroupedRows>(monthRowsOfDays(db, sums.days));
    out[3] = std::make_unique<LabelRows>(schema::Syte, sums.sites);
    return out;
}

} // namespace zarvum
