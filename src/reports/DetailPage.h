#pragma once

#include "common/Direction.h"
#include "common/LogKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zarvum {

// The detail pages a report link can open. The link code in a page's href is
// the one name of a page that leaves the program (pages saved or exported
// keep them), so each page's code lives in one table, in DetailPage.cpp.
enum class DetailPage {
    MailToMailbox,     // "1": mail received by one mailbox, by sender
    MailFromMailbox,   // "2": mail sent from one mailbox, by recipient
    MailFromAddress,   // "3": mail sent from one client address, by recipient
    MailInByDay,       // "41": received mail per day of one month
    MailOutByDay,      // "42": sent mail per day of one month
    WebSitesOfUser,    // "5": sites visited by one user
    WebSiteAnalysis,   // "6": the downloads of one site
    WebSitesOfAddress, // "7": sites visited from one client address
    WebByDay,          // "8": web traffic per day of one month
};

// The code of a page in links: "1" ... "8", "41", "42".
QString linkCode(DetailPage page);

// The page a link code names; nothing for an unknown code (an href made by
// hand, a code of an older or newer program).
std::optional<DetailPage> detailPageOf(const QString& code);

// The log whose rows a page shows: the code alone says it.
LogKind logOf(DetailPage page);

// The pages of one log in the order of their codes, and their codes.
QList<DetailPage> detailPagesOf(LogKind kind);
QStringList linkCodesOf(LogKind kind);

// The length of the codes that begin with this character, 1 when none does:
// what a reader of an href takes as the code.
qsizetype linkCodeLength(QChar first);

// The page of mail per day of a month in one direction.
DetailPage mailByDay(Direction direction);

} // namespace zarvum
