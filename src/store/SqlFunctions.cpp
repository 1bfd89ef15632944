#include "store/SqlFunctions.h"

#include "common/Error.h"
#include "common/TextCodec.h"

#include <QString>

#include <sqlite3.h>

namespace zarvum {

namespace {

// Datka is always written as dd.mm.yyyy; part 0 is the day, 1 the month, 2 the year.
void datePart(sqlite3_context* ctx, int argc, sqlite3_value** argv, int part)
{
    (void)argc;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    if (!s || n != 10 || s[2] != '.' || s[5] != '.') {
        sqlite3_result_null(ctx);
        return;
    }
    static constexpr int kStart[3] = {0, 3, 6};
    static constexpr int kLen[3] = {2, 2, 4};
    int v = 0;
    for (int i = 0; i < kLen[part]; ++i) {
        const char c = s[kStart[part] + i];
        if (c < '0' || c > '9') {
            sqlite3_result_null(ctx);
            return;
        }
        v = v * 10 + (c - '0');
    }
    sqlite3_result_int(ctx, v);
}

void dayFn(sqlite3_context* c, int n, sqlite3_value** v)
{
    datePart(c, n, v, 0);
}
void monthFn(sqlite3_context* c, int n, sqlite3_value** v)
{
    datePart(c, n, v, 1);
}
void yearFn(sqlite3_context* c, int n, sqlite3_value** v)
{
    datePart(c, n, v, 2);
}

void foldFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    QByteArray folded;
    foldCase(QByteArrayView(s, n), folded);
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSqlFunctions(sqlite3* handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // SQLite matches function names without regard to case, so day() and
    // DAY() work as well.
    for (const Fn& f : {Fn{"Day", dayFn}, Fn{"Month", monthFn}, Fn{"Year", yearFn}, Fn{"zfold", foldFn}}) {
        if (sqlite3_create_function_v2(handle, f.name, 1, flags, nullptr, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(QStringLiteral("Не удалось зарегистрировать функцию SQL %1: %2")
                            .arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errmsg(handle))));
    }
}

const char* serverCaseFoldFunction()
{
    // Run as a block so that the collation is chosen by what this server has.
    // Qt folds a few letters that the lower-case mapping keeps (µ, ſ, final
    // sigma and Greek letter variants): translate() maps them. Qt keeps İ,
    // which the mapping turns into i (plus a dot): the text is lowered
    // around it.
    return "DO $do$ DECLARE coll text; BEGIN"
           " SELECT quote_ident(collname) INTO coll FROM pg_collation WHERE collname IN ('und-x-icu', 'C.utf8', "
           "'C.UTF-8')"
           "  ORDER BY collname = 'und-x-icu' DESC LIMIT 1;"
           " EXECUTE format('CREATE OR REPLACE FUNCTION zfold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
           "PARALLEL SAFE AS $f$"
           " SELECT CASE WHEN strpos($1, ''İ'') = 0"
           "  THEN translate(lower($1 COLLATE %1$s), ''µſςϐϑϕϖϰϱϵ'', ''μsσβθφπκρε'')"
           "  ELSE (SELECT string_agg(translate(lower(p COLLATE %1$s), ''µſςϐϑϕϖϰϱϵ'', ''μsσβθφπκρε''), ''İ'' ORDER BY "
           "n)"
           "   FROM unnest(string_to_array($1, ''İ'')) WITH ORDINALITY AS t(p, n)) END"
           " $f$', coalesce(coll, '\"default\"'));"
           " END $do$";
}

} // namespace zarvum
