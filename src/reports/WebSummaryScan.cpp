#include "reports/WebSummaryScan.h"

#include "reports/ReportRequest.h"
#include "reports/SqlFilter.h"
#include "store/BulkSelect.h"
#include "store/Database.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarvum {

namespace {

struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The distinct values of one column, numbered in order of appearance, with
// their summed sizes. NULL is a value of its own, apart from the empty text.
class Dimension {
public:
    // The number of the current row's value; calls onNew(value) the first
    // time a value appears.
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
        const QByteArrayView bytes = rows.text(column);
        const std::string_view view(bytes.data() ? bytes.data() : "", size_t(bytes.size()));
        // Rows come in time order; runs of one value are common.
        if (m_lastId >= 0 && view == *m_values[size_t(m_lastId)])
            return m_lastId;
        auto it = m_ids.find(view);
        int id;
        if (it == m_ids.end()) {
            id = add(std::string(view));
            m_ids.emplace(std::string(view), id);
            onNew(id);
        } else {
            id = it->second;
        }
        m_lastId = id;
        return id;
    }
    int idOf(const BulkSelect& rows, int column)
    {
        return idOf(rows, column, [](int) {});
    }

    // Adds a passing row's size; false when the sum leaves 64 bits.
    bool add(int id, qint64 size)
    {
        m_hit[size_t(id)] = true;
        return !__builtin_add_overflow(m_sums[size_t(id)], size, &m_sums[size_t(id)]);
    }

    size_t size() const { return m_values.size(); }
    const std::optional<std::string>& value(int id) const { return m_values[size_t(id)]; }
    QVariant text(int id) const
    {
        const auto& v = m_values[size_t(id)];
        return v ? QVariant(QString::fromUtf8(v->data(), qsizetype(v->size()))) : QVariant();
    }
    bool hit(int id) const { return m_hit[size_t(id)]; }
    qint64 sum(int id) const { return m_sums[size_t(id)]; }

private:
    int add(std::optional<std::string> value)
    {
        m_values.push_back(std::move(value));
        m_sums.push_back(0);
        m_hit.push_back(false);
        return int(m_values.size() - 1);
    }

    std::unordered_map<std::string, int, ViewHash, std::equal_to<>> m_ids;
    std::vector<std::optional<std::string>> m_values;
    std::vector<qint64> m_sums;
    std::vector<bool> m_hit;
    int m_nullId = -1;
    int m_lastId = -1; // the last text value
};

// Whether one value of a column passes a condition on that column, decided by
// the engine itself so that it means exactly what it means in a statement.
bool passes(Database& db, const QString& column, const QVariant& value, const SqlFilter& filter)
{
    if (filter.sql.isEmpty())
        return true;
    RowSet rows = db.select(QLatin1String("SELECT 1 AS ok FROM (SELECT ? AS ") + column + QLatin1String(") AS one") + filter.whereClause(),
                            QVariantList{value} + filter.binds);
    return rows.next();
}

// Order of the statements: the larger sum first, then the key in the engine's
// order (NULL first, then the bytes).
template <typename Key>
void sortBySum(std::vector<std::pair<Key, qint64>>& groups)
{
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
}

GroupedRows byText(const QString& field, const Dimension& dim)
{
    std::vector<std::pair<std::optional<std::string>, qint64>> groups;
    std::vector<int> ids;
    for (int id = 0; id < int(dim.size()); ++id) {
        if (dim.hit(id))
            groups.emplace_back(dim.value(id), dim.sum(id));
    }
    sortBySum(groups);
    GroupedRows out{{field, QStringLiteral("Sizes")}, {}};
    for (const auto& [key, sum] : groups)
        out.rows.append(QVariantList{key ? QVariant(QString::fromUtf8(key->data(), qsizetype(key->size()))) : QVariant(), sum});
    return out;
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

std::optional<std::array<GroupedRows, 4>> scanWebSummary(Database& db, const ReportRequest& request)
{
    const SqlFilter userCondition = userFilter(QStringLiteral("Users"), request.users);
    const SqlFilter siteCondition = siteExclusion(request);
    const SqlFilter period = periodFilter(request.start, request.end);

    Dimension users, addresses, sites, days;
    std::vector<bool> userPasses, sitePasses;
    {
        BulkSelect rows(db, QLatin1String("SELECT Users, IPklient, Syte, Datka, Sizes FROM http") + period.whereClause(), period.binds);
        while (rows.next()) {
            const int user = users.idOf(rows, 0, [&](int id) { userPasses.push_back(passes(db, QStringLiteral("Users"), users.text(id), userCondition)); });
            if (user < 0)
                return std::nullopt;
            if (!userPasses[size_t(user)])
                continue;
            const int site = sites.idOf(rows, 2, [&](int id) { sitePasses.push_back(passes(db, QStringLiteral("Syte"), sites.text(id), siteCondition)); });
            if (site < 0)
                return std::nullopt;
            if (!sitePasses[size_t(site)])
                continue;
            // Sum() leaves NULL out; a group of NULL sizes reads as 0 as well.
            const BulkSelect::Type sizeType = rows.type(4);
            if (sizeType != BulkSelect::Type::Integer && sizeType != BulkSelect::Type::Null)
                return std::nullopt;
            const qint64 size = sizeType == BulkSelect::Type::Null ? 0 : rows.integer(4);
            const int address = addresses.idOf(rows, 1);
            const int day = days.idOf(rows, 3);
            if (address < 0 || day < 0)
                return std::nullopt;
            if (!users.add(user, size) || !addresses.add(address, size) || !sites.add(site, size) || !days.add(day, size))
                return std::nullopt;
        }
    }

    std::array<GroupedRows, 4> out;
    out[0] = byText(QStringLiteral("Users"), users);
    out[1] = byText(QStringLiteral("IPklient"), addresses);
    out[3] = byText(QStringLiteral("Syte"), sites);

    // Months: the engine's Month() and Year() of each distinct date text.
    using MonthKey = std::pair<std::optional<qint64>, std::optional<qint64>>; // year, month
    std::map<MonthKey, qint64> months;
    for (int id = 0; id < int(days.size()); ++id) {
        if (!days.hit(id))
            continue;
        RowSet r = db.select(QStringLiteral("SELECT Month(?) AS m, Year(?) AS y"), {days.text(id), days.text(id)});
        r.next();
        const MonthKey key{r.isNull(QStringLiteral("y")) ? std::nullopt : std::optional<qint64>(r.number(QStringLiteral("y"))),
                           r.isNull(QStringLiteral("m")) ? std::nullopt : std::optional<qint64>(r.number(QStringLiteral("m")))};
        if (__builtin_add_overflow(months[key], days.sum(id), &months[key]))
            return std::nullopt;
    }
    std::vector<std::pair<MonthKey, qint64>> monthGroups(months.begin(), months.end());
    sortBySum(monthGroups);
    out[2].fields = QStringList{QStringLiteral("mounth1"), QStringLiteral("Years"), QStringLiteral("Sizes")};
    for (const auto& [key, sum] : monthGroups)
        out[2].rows.append(QVariantList{key.second ? QVariant(*key.second) : QVariant(), key.first ? QVariant(*key.first) : QVariant(), sum});
    return out;
}

} // namespace zarvum
