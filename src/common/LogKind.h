#pragma once

namespace zarvum {

// The two logs the program knows: the WinRoute HTTP log (table http, the
// "Winroute" report type) and the mail server log (table mail, "Mail server").
enum class LogKind { Web, Mail };

} // namespace zarvum
