#pragma once

#include "reports/ReportRequest.h"

namespace zarvum {

class Settings;

// The report request as the settings file holds it for one log and period:
// the prices, the list of sites that are not charged and its switch, the
// ticked report sections of that log and the charts switch (the window keeps
// them in the same keys). The caller adds what its own options say (users,
// sections, charts). A stored price that is not a number is judged where a
// cost is shown, and the message then names the key and the file.
ReportRequest requestFromSettings(const Settings& settings, LogKind kind, QDate start, QDate end);

} // namespace zarvum
