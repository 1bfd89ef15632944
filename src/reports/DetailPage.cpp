/*
 * Maps each detail page to its link code through the single table kCodes and answers lookups in
 * both directions by scanning that table. detailPagesOf and linkCodesOf keep the table's order and
 * filter it with logOf. linkCodeLength lets a reader of an href tell where a code of one or two
 * characters ends.
 */
#include "reports/DetailPage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace zarvum {

namespace {

// Every page with its link code, mail first, in the order of the codes.
constexpr std::array<std::pair<DetailPage, const char*>, 9> kCodes{{
    {DetailPage::MailToMailbox, "1"},
    {DetailPage::MailFromMailbox, "2"},
    {DetailPage::MailFromAddress, "3"},
    {DetailPage::MailInByDay, "41"},
    {DetailPage::MailOutByDay, "42"},
    {DetailPage::WebSitesOfUser, "5"},
    {DetailPage::WebSiteAnalysis, "6"},
    {DetailPage::WebSitesOfAddress, "7"},
    {DetailPage::WebByDay, "8"},
}};

} // namespace

// Linear scan over the nine entries; the empty text comes back only for a value that has no entry.
QString linkCode(DetailPage page)
{
    for (const auto& [p, code] : kCodes) {
        if (p == page)
            return QString::fromLatin1(code);
    }
    return {};
}

// Only whole codes match, so "4" alone or "43" give nothing.
std::optional<DetailPage> detailPageOf(const QString& code)
{
    for (const auto& [page, c] : kCodes) {
        if (code == QLatin1String(c))
            return page;
    }
    return std::nullopt;
}

LogKind logOf(DetailPage page)
{
    // Any page not listed here counts as mail, so a new web page must be added to these cases.
    switch (page) {
    case DetailPage::WebSitesOfUser:
    case DetailPage::WebSiteAnalysis:
    case DetailPage::WebSitesOfAddress:
    case DetailPage::WebByDay:
        return LogKind::Web;
    default:
        return LogKind::Mail;
    }
}

QList<DetailPage> detailPagesOf(LogKind kind)
{
    QList<DetailPage> pages;
    for (const auto& [page, code] : kCodes) {
        if (logOf(page) == kind)
            pages << page;
    }
    return pages;
}

QStringList linkCodesOf(LogKind kind)
{
    QStringList codes;
    for (const DetailPage page : detailPagesOf(kind))
        codes << linkCode(page);
    return codes;
}

// Takes the longest code beginning with this character. For '4' the codes "41" and "42" give 2;
// for '5' the result is 1; for a character no code starts with, such as '9', it stays 1.
qsizetype linkCodeLength(QChar first)
{
    qsizetype length = 1;
    for (const auto& [page, code] : kCodes) {
        if (first == QLatin1Char(code[0]))
            length = std::max(length, qsizetype(std::strlen(code)));
    }
    return length;
}

DetailPage mailByDay(Direction direction)
{
    return direction == Direction::In ? DetailPage::MailInByDay : DetailPage::MailOutByDay;
}

} // namespace zarvum
