#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarvum {

class Database;

// Sums of the web log's sizes and rows per day, client address, user and
// site (table http_sums), and per day, client address and user (table
// http_day_sums), kept on a server beside the rows, so that the web summary
// groups these instead of every row: a month of an office's log repeats each
// site many times a day for each user, and the days' sums are a few thousand
// rows whatever the log.
//
// They are written only by an import, in its own transaction, with its rows.
// Any other write to http (another program, psql, an older version of this
// one) fires a statement trigger that marks them stale; the summary then reads
// the rows, and the next import of the web log counts the sums again from the
// rows. A partitioned http (a month detached leaves no trace a trigger sees)
// gets no sums at all.
//
// The columns bear the names of http's, with Hits the number of rows and
// Sizes the sum of their sizes (NULL when all of them are NULL). A key may
// have more than one row (one per import, or part of an import, that stored
// rows of it, and a sum past 2^63 split over several): whoever reads them
// groups them again.

// Inside an import's transaction on a server, with the web log's lock held:
// creates what the sums need when it is missing, counts them again from the
// rows when they are stale, and tells the trigger that this transaction keeps
// them. True when the import is to write its sums; false (and nothing changed)
// where the sums cannot be kept: SQLite, no transaction, a partitioned table,
// a user without the right to create them, another program's write to http
// left open while they would be counted again.
bool prepareWebSums(Database& db);

// After the first sums of an import are sent: tables that have never been
// analysed (new ones, or a database filled by an earlier version) are given
// statistics at once, from a small sample, so that the first summary is not
// planned as if they were empty, before autovacuum has come round.
void analyseNewWebSums(Database& db);

// Whether the web summary may read http_sums instead of http: they exist, the
// trigger that watches http is there and enabled, and no other write has
// marked them stale. Run it in the transaction (repeatable read) that then
// reads them. Throws Error when a statement fails.
bool webSumsUsable(Database& db);

// The sums of the rows an import sends, per key, as the COPY text of one of
// the sums tables. Fed the COPY text of each row's fields by BulkInsert.
class WebSumsKeeper {
public:
    // The positions, among a row's fields, of the key's columns (in the
    // order of the table's); the table's COPY statement; how many leading
    // columns of the key make its period (below).
    WebSumsKeeper(std::vector<size_t> keyFields, const char* copyStatement, size_t periodFields);

    // A keeper for each sums table, given the positions of Datka, UDatka,
    // IPklient, Users and Syte among a row's fields. The rows go to
    // the first; each next one's key is the start of the one before, and it
    // takes its sums from it, a few thousand sums instead of every row.
    static std::vector<WebSumsKeeper> forColumns(const std::array<size_t, 5>& fields);

    // Adds one row; sizeIsNull when its size is NULL. A log is written in
    // time order: when the row's period (its day) is not the last row's, the
    // sums held so far are written out as COPY text (and added to `rollup`,
    // when given), so that the keys held are a day's and stay in the
    // processor's cache. A day met again later only adds a row of its own.
    void add(const std::vector<std::string>& fields, qint64 size, bool sizeIsNull, WebSumsKeeper* rollup);
    // Bytes held: the keys and the COPY text written out.
    size_t heldBytes() const { return m_arena.size() + m_written.size(); }
    bool empty() const { return m_keys == 0 && m_partials.empty() && m_written.empty(); }
    // The COPY text of every sum so far, and nothing kept; each sum is also
    // added to `rollup` (when given) under the start of its key.
    std::string take(WebSumsKeeper* rollup);

    const char* copyStatement() const { return m_copyStatement; }

private:
    // An open-addressed table of the keys, their bytes in one arena: an
    // import adds a row to it for every line, so it must cost far less than
    // the line's own reading.
    struct Slot {
        quint64 hash = 0;
        quint32 offset = 0;
        quint32 length = 0;
        qint64 value = 0;
        qint64 hits = 0;
        bool used = false;
        bool any = false; // a size that is not NULL
    };
    // A sum that could take no more without passing 2^63.
    struct Partial {
        std::string key;
        Slot sum;
    };
    void addSum(std::string_view key, qint64 hits, qint64 value, bool any);
    void grow();
    // Writes out every sum held, in the order the keys came.
    void writeOut(WebSumsKeeper* rollup);
    static void write(std::string& out, std::string_view key, const Slot& sum);
    // The sum of `key` added to `rollup` under the start of the key.
    static void roll(WebSumsKeeper* rollup, std::string_view key, const Slot& sum);

    std::vector<size_t> m_keyFields;
    const char* m_copyStatement;
    size_t m_periodFields;
    std::vector<Slot> m_slots;
    std::vector<quint32> m_order; // the slots in use, in the order their keys came
    size_t m_keys = 0;
    std::string m_arena;
    std::string m_key;
    std::string m_period; // the last row's period
    std::vector<Partial> m_partials;
    std::string m_written; // COPY text of the sums written out
};

} // namespace zarvum
