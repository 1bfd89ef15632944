#pragma once

#include "store/Database.h"

namespace zarvum {

// The engine handles of a Database for the code of store/ that is not one of
// its bulk classes (store/ only: nothing above it includes this header).
class NativeHandles {
public:
    // The libpq connection of a server, or null for SQLite.
    static pg_conn* server(Database& db) { return db.serverHandle(); }
};

} // namespace zarvum
