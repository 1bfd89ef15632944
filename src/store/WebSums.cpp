#include "store/WebSums.h"

#include "common/Error.h"
#include "store/Database.h"
#include "store/NativeHandles.h"

#include <libpq-fe.h>

#include <charconv>
#include <functional>
#include <utility>

namespace zarvum {

namespace {

// Stale from the start: the rows already in http (a database filled by an
// earlier version) are counted by the first import that keeps the sums.
const char* const kCreateSums[] = {
    "CREATE TABLE IF NOT EXISTS http_sums (Datka text COLLATE \"C\", UDatka bigint, IPklient text COLLATE \"C\","
    " Users text COLLATE \"C\", Syte text COLLATE \"C\", Hits bigint NOT NULL, Sizes bigint)",
    "CREATE TABLE IF NOT EXISTS http_day_sums (Datka text COLLATE \"C\", UDatka bigint, IPklient text COLLATE \"C\","
    " Users text COLLATE \"C\", Hits bigint NOT NULL, Sizes bigint)",
    "CREATE TABLE IF NOT EXISTS http_sums_state (stale boolean NOT NULL)",
    "INSERT INTO http_sums_state SELECT true WHERE NOT EXISTS (SELECT 1 FROM http_sums_state)",
    // The writer of a row may have no right to the state table: the function
    // runs with its owner's, on a fixed search path, naming the table with
    // its schema.
    "DO $do$ DECLARE s text := (SELECT quote_ident(n.nspname) FROM pg_class c JOIN pg_namespace n"
    " ON n.oid = c.relnamespace WHERE c.oid = 'http_sums_state'::regclass); BEGIN"
    " EXECUTE 'CREATE OR REPLACE FUNCTION ' || s || '.zarvum_http_written() RETURNS trigger LANGUAGE plpgsql"
    " SECURITY DEFINER SET search_path = pg_catalog AS $f$ BEGIN"
    " IF current_setting(''zarvum.web_sums'', true) IS DISTINCT FROM ''kept'' THEN"
    " UPDATE ' || s || '.http_sums_state SET stale = true WHERE NOT stale; END IF; RETURN NULL; END $f$';"
    " END $do$",
};

const char kCreateTrigger[] = "CREATE TRIGGER zarvum_http_written AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON http"
                              " FOR EACH STATEMENT EXECUTE FUNCTION zarvum_http_written()";

// What the sums need, read in one statement: 0 nothing is missing, 1 the
// trigger is missing or disabled, 2 a table or the function is missing, 3 http
// is partitioned (or not a table).
const char kSumsCheck[] =
    "SELECT CASE WHEN c.relkind <> 'r' THEN 3"
    " WHEN to_regclass('http_sums') IS NULL OR to_regclass('http_day_sums') IS NULL"
    " OR to_regclass('http_sums_state') IS NULL"
    " OR to_regprocedure('zarvum_http_written()') IS NULL THEN 2"
    " WHEN NOT EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = 'zarvum_http_written'"
    " AND t.tgenabled IN ('O', 'A')) THEN 1 ELSE 0 END AS state FROM pg_class c WHERE c.oid = to_regclass('http')";

// Counts the sums again from the rows, the days' from the sites'. A key
// whose sum would pass 2^63 keeps the rows it sums, each on its own (each
// row's size, each site's sum, is a 64-bit number): a second statement, run
// only when there is such a key.
const char kFits[] = "BETWEEN -9223372036854775808 AND 9223372036854775807";
const char kRecount[] =
    "WITH g AS (SELECT Datka, UDatka, IPklient, Users, Syte, count(*) AS n, sum(Sizes) AS s FROM http"
    " GROUP BY Datka, UDatka, IPklient, Users, Syte),"
    " kept AS (INSERT INTO http_sums (Datka, UDatka, IPklient, Users, Syte, Hits, Sizes)"
    " SELECT Datka, UDatka, IPklient, Users, Syte, n, s::bigint FROM g WHERE s IS NULL OR s %1)"
    " SELECT count(*) AS n FROM g WHERE s NOT %1";
const char kRecountLarge[] =
    "INSERT INTO http_sums (Datka, UDatka, IPklient, Users, Syte, Hits, Sizes)"
    " SELECT Datka, UDatka, IPklient, Users, Syte, 1, Sizes FROM http"
    " WHERE ROW(Datka, UDatka, IPklient, Users, Syte)::text IN (SELECT ROW(Datka, UDatka, IPklient, Users, Syte)::text"
    " FROM http GROUP BY Datka, UDatka, IPklient, Users, Syte HAVING sum(Sizes) NOT %1)";
const char kRecountDays[] =
    "WITH g AS (SELECT Datka, UDatka, IPklient, Users, sum(Hits) AS n, sum(Sizes) AS s FROM http_sums"
    " GROUP BY Datka, UDatka, IPklient, Users),"
    " kept AS (INSERT INTO http_day_sums (Datka, UDatka, IPklient, Users, Hits, Sizes)"
    " SELECT Datka, UDatka, IPklient, Users, n::bigint, s::bigint FROM g WHERE s IS NULL OR s %1)"
    " SELECT count(*) AS n FROM g WHERE s NOT %1";
const char kRecountDaysLarge[] =
    "INSERT INTO http_day_sums (Datka, UDatka, IPklient, Users, Hits, Sizes)"
    " SELECT Datka, UDatka, IPklient, Users, Hits, Sizes FROM http_sums"
    " WHERE ROW(Datka, UDatka, IPklient, Users)::text IN (SELECT ROW(Datka, UDatka, IPklient, Users)::text"
    " FROM http_sums GROUP BY Datka, UDatka, IPklient, Users HAVING sum(Sizes) NOT %1)";

// Whether another write has marked the sums stale (or the state is missing).
bool sumsStale(Database& db)
{
    RowSet stale = db.select(QStringLiteral("SELECT bool_or(stale) AS stale FROM http_sums_state"));
    return !stale.next() || stale.isNull(QStringLiteral("stale")) || stale.value(QStringLiteral("stale")).toBool();
}

int sumsState(Database& db)
{
    RowSet rows = db.select(QLatin1String(kSumsCheck));
    return rows.next() ? int(rows.number(QStringLiteral("state"))) : 3;
}

struct Unkept {};

} // namespace

bool prepareWebSums(Database& db)
{
    db.ensureOpen();
    if (!db.isServer() || PQtransactionStatus(NativeHandles::server(db)) != PQTRANS_INTRANS)
        return false;
    db.execute(QStringLiteral("SAVEPOINT zarvum_web_sums"));
    try {
        // "already exists, skipping" is no news to the user of the import.
        db.execute(QStringLiteral("SET LOCAL client_min_messages = warning"));
        int state = sumsState(db);
        if (state == 3)
            throw Unkept{};
        if (state == 2) {
            for (const char* statement : kCreateSums)
                db.execute(QLatin1String(statement));
        }
        if (state >= 1) {
            // Whatever was written while nothing watched is unknown.
            db.execute(QStringLiteral("DROP TRIGGER IF EXISTS zarvum_http_written ON http"));
            db.execute(QLatin1String(kCreateTrigger));
            db.execute(QStringLiteral("UPDATE http_sums_state SET stale = true"));
        }
        if (sumsStale(db)) {
            // No other writer may add rows while they are counted; readers
            // go on (they read the rows meanwhile, the sums being stale). A
            // writer that keeps its transaction open is not waited for
            // long: the import goes on without the sums, and the next one
            // counts them.
            db.execute(QStringLiteral("SET LOCAL lock_timeout = '2s'"));
            db.execute(QStringLiteral("LOCK TABLE http IN SHARE ROW EXCLUSIVE MODE"));
            db.execute(QStringLiteral("SET LOCAL lock_timeout TO DEFAULT"));
            db.execute(QStringLiteral("DELETE FROM http_sums"));
            db.execute(QStringLiteral("DELETE FROM http_day_sums"));
            for (const auto& [recount, large] :
                 {std::pair{kRecount, kRecountLarge}, {kRecountDays, kRecountDaysLarge}}) {
                RowSet left = db.select(QString::fromLatin1(recount).arg(QLatin1String(kFits)));
                if (left.next() && left.number(QStringLiteral("n")) != 0)
                    db.execute(QString::fromLatin1(large).arg(QLatin1String(kFits)));
            }
            db.execute(QStringLiteral("DELETE FROM http_sums_state"));
            db.execute(QStringLiteral("INSERT INTO http_sums_state VALUES (false)"));
        }
        db.execute(QStringLiteral("SELECT set_config('zarvum.web_sums', 'kept', true)"));
        db.execute(QStringLiteral("RELEASE SAVEPOINT zarvum_web_sums"));
        return true;
    } catch (const Unkept&) {
    } catch (const Error&) {
        // No right to create them (a user who may only add rows), a server
        // without PL/pgSQL: the import goes on without them.
    }
    db.execute(QStringLiteral("ROLLBACK TO SAVEPOINT zarvum_web_sums"));
    db.execute(QStringLiteral("RELEASE SAVEPOINT zarvum_web_sums"));
    return false;
}

void analyseNewWebSums(Database& db)
{
    RowSet tables = db.select(QStringLiteral("SELECT bool_or(reltuples < 0) AS unknown FROM pg_class"
                                             " WHERE oid IN (to_regclass('http_sums'), to_regclass('http_day_sums'))"));
    if (!tables.next() || tables.isNull(QStringLiteral("unknown")) || !tables.value(QStringLiteral("unknown")).toBool())
        return;
    db.execute(QStringLiteral("SAVEPOINT zarvum_web_sums_statistics"));
    try {
        // A small sample: the plan needs the size of the tables and about
        // how many groups they hold, not the values' distribution.
        db.execute(QStringLiteral("SET LOCAL default_statistics_target = 10"));
        db.execute(QStringLiteral("ANALYZE http_sums, http_day_sums"));
        db.execute(QStringLiteral("RELEASE SAVEPOINT zarvum_web_sums_statistics"));
        return;
    } catch (const Error&) {
        // Without statistics the summary is right all the same, only slower
        // until autovacuum has made them.
    }
    db.execute(QStringLiteral("ROLLBACK TO SAVEPOINT zarvum_web_sums_statistics"));
    db.execute(QStringLiteral("RELEASE SAVEPOINT zarvum_web_sums_statistics"));
}

bool webSumsUsable(Database& db)
{
    db.ensureOpen();
    if (!db.isServer() || sumsState(db) != 0)
        return false;
    return !sumsStale(db);
}

WebSumsKeeper::WebSumsKeeper(std::vector<size_t> keyFields, const char* copyStatement, size_t periodFields)
    : m_keyFields(std::move(keyFields))
    , m_copyStatement(copyStatement)
    , m_periodFields(periodFields)
    , m_slots(size_t(1) << 12)
{
}

std::vector<WebSumsKeeper> WebSumsKeeper::forColumns(const std::array<size_t, 5>& f)
{
    std::vector<WebSumsKeeper> out;
    out.emplace_back(std::vector<size_t>{f[0], f[1], f[2], f[3], f[4]},
                     "COPY http_sums (Datka, UDatka, IPklient, Users, Syte, Hits, Sizes) FROM STDIN", 2);
    out.emplace_back(std::vector<size_t>{f[0], f[1], f[2], f[3]},
                     "COPY http_day_sums (Datka, UDatka, IPklient, Users, Hits, Sizes) FROM STDIN", 0);
    return out;
}

void WebSumsKeeper::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (quint32& index : m_order) {
        const Slot& slot = old[index];
        size_t at = size_t(slot.hash) & mask;
        while (m_slots[at].used)
            at = (at + 1) & mask;
        m_slots[at] = slot;
        index = quint32(at);
    }
}

void WebSumsKeeper::add(const std::vector<std::string>& fields, qint64 size, bool sizeIsNull, WebSumsKeeper* rollup)
{
    // The key is the COPY text of the key's fields, tab-separated: the line
    // of the table up to its sums.
    m_key.clear();
    size_t periodEnd = 0;
    for (size_t i = 0; i < m_keyFields.size(); ++i) {
        if (i > 0)
            m_key.push_back('\t');
        m_key.append(fields[m_keyFields[i]]);
        if (i + 1 == m_periodFields)
            periodEnd = m_key.size();
    }
    if (m_periodFields > 0 && std::string_view(m_key).substr(0, periodEnd) != m_period) {
        writeOut(rollup);
        m_period.assign(m_key, 0, periodEnd);
    }
    addSum(m_key, 1, size, !sizeIsNull);
}

void WebSumsKeeper::addSum(std::string_view key, qint64 hits, qint64 value, bool any)
{
    const quint64 hash = std::hash<std::string_view>{}(key);
    const size_t mask = m_slots.size() - 1;
    size_t at = size_t(hash) & mask;
    while (m_slots[at].used) {
        const Slot& slot = m_slots[at];
        if (slot.hash == hash && slot.length == key.size() &&
            std::string_view(m_arena).substr(slot.offset, slot.length) == key)
            break;
        at = (at + 1) & mask;
    }
    Slot& sum = m_slots[at];
    if (!sum.used) {
        sum.used = true;
        sum.hash = hash;
        sum.offset = quint32(m_arena.size());
        sum.length = quint32(key.size());
        m_arena.append(key);
        m_order.push_back(quint32(at));
        ++m_keys;
    }
    if (any) {
        qint64 total = value;
        if (sum.any && __builtin_add_overflow(sum.value, value, &total)) {
            // Kept as it stands; the key starts a new sum.
            m_partials.push_back(Partial{std::string(key), sum});
            sum.hits = 0;
            total = value;
        }
        sum.value = total;
        sum.any = true;
    }
    sum.hits += hits;
    if (m_keys * 2 > m_slots.size())
        grow();
}

void WebSumsKeeper::write(std::string& out, std::string_view key, const Slot& sum)
{
    out.append(key);
    out.push_back('\t');
    char digits[24];
    const std::to_chars_result hits = std::to_chars(digits, digits + sizeof digits, sum.hits);
    out.append(digits, hits.ptr);
    out.push_back('\t');
    if (!sum.any) {
        out.append("\\N");
    } else {
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, sum.value);
        out.append(digits, r.ptr);
    }
    out.push_back('\n');
}

void WebSumsKeeper::roll(WebSumsKeeper* rollup, std::string_view key, const Slot& sum)
{
    if (!rollup)
        return;
    // COPY text holds no bare tab inside a field.
    size_t end = 0;
    for (size_t field = 0; field < rollup->m_keyFields.size(); ++field) {
        end = key.find('\t', end + (field > 0 ? 1 : 0));
        if (end == std::string_view::npos) {
            end = key.size();
            break;
        }
    }
    rollup->addSum(key.substr(0, end), sum.hits, sum.value, sum.any);
}

void WebSumsKeeper::writeOut(WebSumsKeeper* rollup)
{
    for (const Partial& partial : m_partials) {
        write(m_written, partial.key, partial.sum);
        roll(rollup, partial.key, partial.sum);
    }
    m_partials.clear();
    const std::string_view arena(m_arena);
    for (const quint32 index : m_order) {
        Slot& slot = m_slots[index];
        write(m_written, arena.substr(slot.offset, slot.length), slot);
        roll(rollup, arena.substr(slot.offset, slot.length), slot);
        slot = Slot();
    }
    m_order.clear();
    m_keys = 0;
    m_arena.clear();
}

std::string WebSumsKeeper::take(WebSumsKeeper* rollup)
{
    writeOut(rollup);
    m_period.clear();
    return std::exchange(m_written, std::string());
}

} // namespace zarvum
