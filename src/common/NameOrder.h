#pragma once

#include <QStringList>

namespace zarvum {

// Sorts user names and mailboxes as people sort names: Russian collation,
// letter case ignored («ivanov» beside «Ivanov», «Петров» before «петрова»).
// Names that differ in case only keep a fixed order among themselves, so a
// list comes out the same on every run and engine.
void sortNames(QStringList& names);

} // namespace zarvum
