#pragma once

namespace zarvum {

// The direction of a mail message, with the number the mail table stores in
// its tip column: received by a mailbox of the office (1, priced at the
// incoming price) or sent from one (2, the outgoing price).
enum class Direction { In = 1, Out = 2 };

} // namespace zarvum
