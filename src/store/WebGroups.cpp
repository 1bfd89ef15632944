#include "store/WebGroups.h"

#include "common/Error.h"
#include "common/TextCodec.h"
#include "store/Database.h"
#include "store/NativeHandles.h"
#include "store/WebSums.h"
#include "store/Schema.h"

#include <libpq-fe.h>

#include <map>
#include <tuple>
#include <utility>

namespace zarvum {

namespace {

// A text array value for "?::text[]": every element quoted, so that no
// comma, brace, blank or the word NULL changes what it holds.
QString arrayLiteral(const QStringList& texts)
{
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        QString t = texts[i];
        t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        t.replace(QLatin1Char('"'), QLatin1String("\\\""));
        out += QLatin1Char('"') + t + QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

// The server's sum of 64-bit sizes, an exact decimal whole number of any
// size; NULL (only NULL sizes) reads as the empty text and sums to 0.
GroupSum sumOf(const RowSet& rows)
{
    const QByteArray digits = rows.text(QStringLiteral("s")).toLatin1();
    // 37 digits fit 127 bits; a sum of 64-bit sizes has at most 19 plus the
    // digits of the row count.
    if (digits.size() > 37)
        throw Error(QStringLiteral("Сумма размеров «%1» слишком велика").arg(QString::fromLatin1(digits)));
    GroupSum value = 0;
    bool negative = false;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        if (i == 0 && c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
        } else {
            throw Error(
                QStringLiteral("Сумма размеров «%1» не является целым числом").arg(QString::fromLatin1(digits)));
        }
    }
    return negative ? -value : value;
}

std::optional<std::string> keyOf(const RowSet& rows, const QString& field)
{
    if (rows.isNull(field))
        return std::nullopt;
    return rows.text(field).toStdString();
}

std::optional<qint64> numberOf(const RowSet& rows, const QString& field)
{
    if (rows.isNull(field))
        return std::nullopt;
    return rows.number(field);
}

template <typename Key>
void addTo(std::map<Key, GroupSum>& groups, Key key, GroupSum sum)
{
    groups[std::move(key)] += sum;
}

} // namespace

namespace {

WebGroups groupOnServer(Database& db, const QString& where, const QVariantList& binds, const QStringList& users,
                        const SiteJudge& siteCharged)
{
    // The sums the imports keep give the same groups as the rows, with the
    // same sums, in fewer rows.
    const bool fromSums = webSumsUsable(db);
    const QString table = fromSums ? QStringLiteral("http_sums") : QStringLiteral("http");
    const QString condition = (where.isEmpty() ? QString() : QLatin1Char('(') + where + QLatin1String(") AND ")) +
                              QStringLiteral("Users = ANY(?::text[])");
    QVariantList values = binds;
    values << arrayLiteral(users);

    // Each distinct site once: folded and judged here, as the pass over the
    // rows judges it, so that both engines leave out the very same sites.
    std::map<std::optional<std::string>, GroupSum> sites;
    QStringList excluded;
    bool nullExcluded = false;
    {
        RowSet rows = db.select(QStringLiteral("SELECT Syte, sum(Sizes) AS s FROM %1 WHERE %2 GROUP BY Syte")
                                    .arg(table, condition),
                                values);
        QByteArray folded;
        while (rows.next()) {
            const GroupSum sum = sumOf(rows);
            if (rows.isNull(schema::Syte)) {
                if (siteCharged(std::nullopt))
                    addTo(sites, std::optional<std::string>(), sum);
                else
                    nullExcluded = true;
                continue;
            }
            const QString site = rows.text(schema::Syte);
            foldCase(site.toUtf8(), folded);
            const std::string key = folded.toStdString();
            if (siteCharged(std::string_view(key)))
                addTo(sites, std::optional<std::string>(key), sum);
            else
                excluded << site;
        }
    }

    // Users, addresses and days: far fewer combinations than rows. Month()
    // and Year() are taken of each day's text, as the statements take them.
    std::map<std::optional<std::string>, GroupSum> userSums, addressSums;
    std::map<std::pair<std::optional<qint64>, std::optional<qint64>>, GroupSum> monthSums;
    const auto addDay = [&](const std::optional<std::string>& user, const std::optional<std::string>& address,
                            const std::optional<qint64>& year, const std::optional<qint64>& month, GroupSum sum) {
        addTo(userSums, user, sum);
        addTo(addressSums, address, sum);
        addTo(monthSums, std::pair{year, month}, sum);
    };
    const QString dayGroups = QStringLiteral(
        "SELECT Users, IPklient, Datka, Year(Datka) AS y, Month(Datka) AS m, s%1 FROM"
        " (SELECT Users, IPklient, Datka, sum(Sizes) AS s%2 FROM %3 WHERE %4%5 GROUP BY Users, IPklient, Datka) AS g");
    if (fromSums) {
        // The days' sums of every site, less the sums of the sites left out.
        struct Day {
            std::optional<qint64> year, month;
            qint64 hits = 0;
            GroupSum sum = 0;
        };
        std::map<std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>, Day>
            days;
        const auto read = [&](RowSet& rows, int sign) {
            while (rows.next()) {
                Day& day =
                    days[{keyOf(rows, schema::Users), keyOf(rows, schema::IPklient), keyOf(rows, schema::Datka)}];
                day.year = numberOf(rows, QStringLiteral("y"));
                day.month = numberOf(rows, QStringLiteral("m"));
                day.hits += sign * rows.number(QStringLiteral("n"));
                day.sum += sign * sumOf(rows);
            }
        };
        {
            RowSet rows = db.select(dayGroups.arg(QStringLiteral(", n"), QStringLiteral(", sum(Hits)::bigint AS n"),
                                                  QStringLiteral("http_day_sums"), condition, QString()),
                                    values);
            read(rows, 1);
        }
        QString leftOut;
        if (nullExcluded && !excluded.isEmpty())
            leftOut = QStringLiteral(" AND (Syte IS NULL OR Syte = ANY(?::text[]))");
        else if (nullExcluded)
            leftOut = QStringLiteral(" AND Syte IS NULL");
        else if (!excluded.isEmpty())
            leftOut = QStringLiteral(" AND Syte = ANY(?::text[])");
        if (!leftOut.isEmpty()) {
            QVariantList leftOutValues = values;
            if (!excluded.isEmpty())
                leftOutValues << arrayLiteral(excluded);
            RowSet rows = db.select(dayGroups.arg(QStringLiteral(", n"), QStringLiteral(", sum(Hits)::bigint AS n"),
                                                  QStringLiteral("http_sums"), condition, leftOut),
                                    leftOutValues);
            read(rows, -1);
        }
        // A day all of whose rows were left out is no group at all.
        for (const auto& [key, day] : days) {
            if (day.hits > 0)
                addDay(std::get<0>(key), std::get<1>(key), day.year, day.month, day.sum);
        }
    } else {
        QString siteCondition;
        if (nullExcluded)
            siteCondition += QStringLiteral(" AND Syte IS NOT NULL");
        if (!excluded.isEmpty()) {
            siteCondition += nullExcluded ? QStringLiteral(" AND Syte <> ALL(?::text[])")
                                          : QStringLiteral(" AND (Syte IS NULL OR Syte <> ALL(?::text[]))");
            values << arrayLiteral(excluded);
        }
        RowSet rows = db.select(dayGroups.arg(QString(), QString(), QStringLiteral("http"), condition, siteCondition),
                                values);
        while (rows.next())
            addDay(keyOf(rows, schema::Users), keyOf(rows, schema::IPklient), numberOf(rows, QStringLiteral("y")),
                   numberOf(rows, QStringLiteral("m")), sumOf(rows));
    }

    WebGroups out;
    for (auto& [key, sum] : userSums)
        out.users.push_back(TextGroup{key, sum});
    for (auto& [key, sum] : addressSums)
        out.addresses.push_back(TextGroup{key, sum});
    for (auto& [key, sum] : sites)
        out.sites.push_back(TextGroup{key, sum});
    for (const auto& [key, sum] : monthSums)
        out.months.push_back(MonthGroup{key.first, key.second, sum});
    return out;
}

} // namespace

std::optional<WebGroups> groupWebRows(Database& db, const QString& where, const QVariantList& binds,
                                      const QStringList& users, const SiteJudge& siteCharged)
{
    db.ensureOpen();
    if (!db.isServer())
        return std::nullopt;
    if (PQtransactionStatus(NativeHandles::server(db)) != PQTRANS_IDLE)
        return groupOnServer(db, where, binds, users, siteCharged);
    // With the default working memory the server expects the user, address
    // and day groups not to fit a hash table and sorts a million rows
    // instead, about three times slower; they are a few thousand. With its
    // default costs it also reads those rows in one process, expecting too
    // many groups to be worth merging from workers; each worker's partial
    // sums are a few thousand rows, so both statements are split over the
    // parallel workers the server allows. The settings end with this
    // read-only transaction, which sees one moment: whether the sums are
    // fresh, and then the sums themselves.
    db.beginTransaction();
    try {
        db.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        db.execute(QStringLiteral("SET LOCAL work_mem = '64MB'"));
        db.execute(QStringLiteral("SET LOCAL parallel_setup_cost = 0"));
        db.execute(QStringLiteral("SET LOCAL parallel_tuple_cost = 0"));
        WebGroups out = groupOnServer(db, where, binds, users, siteCharged);
        db.commit();
        return out;
    } catch (const Error&) {
        db.rollback();
        throw;
    }
}

} // namespace zarvum
