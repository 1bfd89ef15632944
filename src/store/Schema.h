#pragma once

#include <QLatin1String>

// The names of the tables and columns of the log database, in one place.
// Databases in use carry them, so they never change; what the old names mean
// is in docs/GLOSSARY.md. Statements keep the names in their text, where a
// reader of SQL expects them; these constants are for the places that hand a
// name on as a value (a column to show, group by or compare, a table to read).
namespace zarvum::schema {

// The web log: one row per line of the WinRoute HTTP log (LogKind::Web).
inline constexpr QLatin1String http{"http"};
// The mail log: one row per message and recipient.
inline constexpr QLatin1String mail{"mail"};

// Columns of both tables.
inline constexpr QLatin1String datatimes{"datatimes"}; // the time as the line writes it
inline constexpr QLatin1String Datka{"Datka"};         // the day, dd.mm.yyyy
inline constexpr QLatin1String UDatka{"UDatka"};       // the day as the Unix time of its midnight (UTC)

// Columns of http.
inline constexpr QLatin1String IPklient{"IPklient"}; // the client address
inline constexpr QLatin1String Users{"Users"};
inline constexpr QLatin1String Url{"Url"};
inline constexpr QLatin1String Syte{"Syte"}; // scheme and host of Url
inline constexpr QLatin1String Sizes{"Sizes"};

// Columns of mail.
inline constexpr QLatin1String tip{"tip"}; // the direction: Direction::In 1, Direction::Out 2
inline constexpr QLatin1String FromMail{"FromMail"};
inline constexpr QLatin1String ToMail{"ToMail"};
inline constexpr QLatin1String SizeMail{"SizeMail"};
inline constexpr QLatin1String IpComp{"IpComp"}; // the address of the sending computer
inline constexpr QLatin1String Kolvo{"Kolvo"};   // messages the row counts, 1 by default

} // namespace zarvum::schema
