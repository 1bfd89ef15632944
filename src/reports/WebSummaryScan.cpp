#include "reports/WebSummaryScan.h"

#include "common/Error.h"
#include "common/TextCodec.h"
#include "reports/ReportRequest.h"
#include "reports/SqlFilter.h"
#include "store/BulkSelect.h"
#include "store/Database.h"
#include "store/WebGroups.h"

#include <algorithm>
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

// Whether a text is its own case fold: ASCII without capitals, by far the
// common spelling of a site.
bool isOwnFold(std::string_view text)
{
    for (char c : text) {
        if ((c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The distinct values of one column, numbered in order of appearance, with
// their summed sizes. NULL is a value of its own, apart from the empty text.
// A folding dimension groups texts by their case fold and keeps the folded
// spelling.
class Dimension {
public:
    explicit Dimension(bool fold = false)
        : m_fold(fold) {}

    // The number of the current row's value, -1 for a value that is neither
    // text nor NULL; calls onNew(id) the first time a value appears.
    template <typename OnNew>
    int idOf(const BulkSelect& rows, int column, OnNew&& onNew)
    {
        const BulkSelect::Type type = rows.type(column);
        if (type == BulkSelect::Type::Null) {
            if (m_nullId < 0) {
                m_nullId = add(std::nullopt);
                onNew(m_nullId);
            }
            return m_nullId;
        }
        if (type != BulkSelect::Type::Text)
            return -1;
        const std::string_view raw = viewOf(rows.text(column));
        // Rows come in time order; runs of one value are common.
        if (m_lastId >= 0 && raw == (m_fold ? std::string_view(m_lastRaw) : bytes(m_lastId)))
            return m_lastId;
        std::string_view key = raw;
        if (m_fold && !isOwnFold(raw)) {
            foldCase(QByteArrayView(raw.data(), qsizetype(raw.size())), m_folded);
            key = viewOf(m_folded);
        }
        const size_t hash = std::hash<std::string_view>{}(key);
        int id = lookup(key, hash);
        if (id < 0) {
            id = add(key);
            place(id, hash);
            onNew(id);
        }
        m_lastId = id;
        if (m_fold)
            m_lastRaw.assign(raw);
        return id;
    }
    int idOf(const BulkSelect& rows, int column)
    {
        return idOf(rows, column, [](int) {});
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
        if (!m_wide.empty()) {
            const auto wide = m_wide.find(id);
            if (wide != m_wide.end()) {
                wide->second += size;
                return;
            }
        }
        qint64 next;
        if (__builtin_add_overflow(sum, size, &next))
            m_wide.emplace(id, WideSum(sum) + size);
        else
            sum = next;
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
    // The id of a text value, -1 when it is new: open addressing over the
    // ids, the texts themselves kept once in m_texts.
    int lookup(std::string_view key, size_t hash) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int id = m_slots[i];
            if (id < 0 || bytes(id) == key)
                return id;
        }
    }
    void place(int id, size_t hash)
    {
        if ((m_textCount + 1) * 2 > m_slots.size()) {
            std::vector<int> old(std::max<size_t>(64, m_slots.size() * 2), -1);
            old.swap(m_slots);
            for (int kept : old) {
                if (kept >= 0)
                    put(kept, std::hash<std::string_view>{}(bytes(kept)));
            }
        }
        put(id, hash);
        ++m_textCount;
    }
    void put(int id, size_t hash)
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
    int m_lastId = -1;     // the last text value
    std::string m_lastRaw; // the last text as read, when it differs from its fold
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
        : m_field(std::move(field)), m_dim(std::move(dim))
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
        : m_rows(std::move(rows)), m_reader(m_rows) {}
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
        rows.rows.append(QVariantList{g.key ? QVariant(QString::fromStdString(*g.key)) : QVariant(), sizeHigh(g.sum), sizeLow(g.sum)});
    return std::make_unique<OwnedGroupedRows>(std::move(rows));
}

GroupedRows monthRowsOf(const std::vector<std::pair<std::pair<std::optional<qint64>, std::optional<qint64>>, WideSum>>& groups)
{
    GroupedRows monthRows;
    monthRows.fields = QStringList{QStringLiteral("mounth1"), QStringLiteral("Years"), QStringLiteral("SizesHi"), QStringLiteral("SizesLo")};
    for (const auto& [key, sum] : groups)
        monthRows.rows.append(QVariantList{key.second ? QVariant(*key.second) : QVariant(), key.first ? QVariant(*key.first) : QVariant(), sizeHigh(sum), sizeLow(sum)});
    return monthRows;
}

} // namespace

QStringList scanDistinct(Database& db, const QString& column, const QString& table, const SqlFilter& filter)
{
    Dimension values;
    QStringList out;
    BulkSelect rows(db, QLatin1String("SELECT ") + column + QLatin1String(" FROM ") + table + filter.whereClause(), filter.binds);
    while (rows.next()) {
        if (values.idOf(rows, 0, [&](int id) { out << values.text(id).toString(); }) < 0) {
            // A number or binary value in a text column: leave it to the engine.
            out.clear();
            RowSet distinct = db.select(QLatin1String("SELECT DISTINCT ") + column + QLatin1String(" FROM ") + table + filter.whereClause(), filter.binds);
            while (distinct.next())
                out << distinct.text(column);
            return out;
        }
    }
    return out;
}

std::optional<WebSummaryRows> scanWebSummary(Database& db, const ReportRequest& request)
{
    const SqlFilter period = periodFilter(request.start, request.end);
    // Each distinct user and site is judged once, by its bytes, with what the
    // statements' conditions mean: a user passes when it is one of the
    // checked users exactly (Users IN (...)); a site when its fold begins
    // with the fold of no item of the site list (siteExclusion()), and a NULL
    // site only when the list is empty.
    const std::unordered_set<std::string> checkedUsers = utf8Set(request.users);
    std::vector<std::string> excluded;
    if (request.siteListActive) {
        for (const QString& item : siteListItems(request.siteList))
            excluded.push_back(item.toCaseFolded().toStdString());
    }
    auto siteCharged = [&](const std::optional<std::string_view>& folded) {
        if (!folded)
            return excluded.empty();
        for (const std::string& item : excluded) {
            if (folded->substr(0, item.size()) == item)
                return false;
        }
        return true;
    };

    // A server sums the groups itself: reading every row out of it costs
    // several times the whole grouping.
    if (std::optional<WebGroups> grouped = groupWebRows(db, period.sql, period.binds, request.users, siteCharged)) {
        WebSummaryRows out;
        out[0] = labelRowsOf(QStringLiteral("Users"), grouped->users);
        out[1] = labelRowsOf(QStringLiteral("IPklient"), grouped->addresses);
        out[3] = labelRowsOf(QStringLiteral("Syte"), grouped->sites);
        std::vector<std::pair<std::pair<std::optional<qint64>, std::optional<qint64>>, WideSum>> months;
        for (const MonthGroup& m : grouped->months)
            months.push_back({{m.year, m.month}, m.sum});
        sortBySum(months);
        out[2] = std::make_unique<OwnedGroupedRows>(monthRowsOf(months));
        return out;
    }

    auto users = std::make_shared<Dimension>();
    auto addresses = std::make_shared<Dimension>();
    auto sites = std::make_shared<Dimension>(true);
    Dimension days;
    std::vector<bool> userPasses, sitePasses;
    {
        BulkSelect rows(db, QLatin1String("SELECT Users, IPklient, Syte, Datka, Sizes FROM http") + period.whereClause(), period.binds);
        while (rows.next()) {
            const int user = users->idOf(rows, 0, [&](int id) {
                const auto v = users->value(id);
                userPasses.push_back(v && checkedUsers.count(std::string(*v)) > 0);
            });
            if (user < 0)
                return std::nullopt;
            if (!userPasses[size_t(user)])
                continue;
            const int site = sites->idOf(rows, 2, [&](int id) { sitePasses.push_back(siteCharged(sites->value(id))); });
            if (site < 0)
                return std::nullopt;
            if (!sitePasses[size_t(site)])
                continue;
            // Sum() leaves NULL out; a group of NULL sizes reads as 0 as well.
            const BulkSelect::Type sizeType = rows.type(4);
            if (sizeType != BulkSelect::Type::Integer && sizeType != BulkSelect::Type::Null)
                return std::nullopt;
            const qint64 size = sizeType == BulkSelect::Type::Null ? 0 : rows.integer(4);
            const int address = addresses->idOf(rows, 1);
            const int day = days.idOf(rows, 3);
            if (address < 0 || day < 0)
                return std::nullopt;
            users->add(user, size);
            addresses->add(address, size);
            sites->add(site, size);
            days.add(day, size);
        }
    }

    WebSummaryRows out;
    out[0] = std::make_unique<LabelRows>(QStringLiteral("Users"), users);
    out[1] = std::make_unique<LabelRows>(QStringLiteral("IPklient"), addresses);
    out[3] = std::make_unique<LabelRows>(QStringLiteral("Syte"), sites);

    // Months: the engine's Month() and Year() of each distinct date text.
    using MonthKey = std::pair<std::optional<qint64>, std::optional<qint64>>; // year, month
    std::map<MonthKey, WideSum> months;
    for (int id = 0; id < int(days.size()); ++id) {
        if (!days.hit(id))
            continue;
        RowSet r = db.select(QStringLiteral("SELECT Month(?) AS m, Year(?) AS y"), {days.text(id), days.text(id)});
        r.next();
        const MonthKey key{r.isNull(QStringLiteral("y")) ? std::nullopt : std::optional<qint64>(r.number(QStringLiteral("y"))),
                           r.isNull(QStringLiteral("m")) ? std::nullopt : std::optional<qint64>(r.number(QStringLiteral("m")))};
        months[key] += days.sum(id);
    }
    std::vector<std::pair<MonthKey, WideSum>> monthGroups(months.begin(), months.end());
    sortBySum(monthGroups);
    GroupedRows monthRows;
    monthRows.fields = QStringList{QStringLiteral("mounth1"), QStringLiteral("Years"), QStringLiteral("SizesHi"), QStringLiteral("SizesLo")};
    for (const auto& [key, sum] : monthGroups)
        monthRows.rows.append(QVariantList{key.second ? QVariant(*key.second) : QVariant(), key.first ? QVariant(*key.first) : QVariant(), sizeHigh(sum), sizeLow(sum)});
    out[2] = std::make_unique<OwnedGroupedRows>(std::move(monthRows));
    return out;
}

} // namespace zarvum
