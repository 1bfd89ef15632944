#pragma once

#include "common/LogKind.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

namespace zarvum {

// Everything a report or detail page depends on, gathered by the window from
// its controls (or by the command-line tool from its options and the settings
// file). Report code reads this value, never a widget.
struct ReportRequest {
    LogKind kind = LogKind::Web;
    // The period, both days included.
    QDate start;
    QDate end;
    // The checked users (user names or mailboxes), in list order.
    QStringList users;
    // The checked report sections, positions 0 to 3 of the section list.
    std::array<bool, 4> sections{};
    // Roubles per megabyte, the texts of the masked price fields ("  ,  " when
    // untouched, " 1,50" for one rouble fifty).
    QString priceIn = QStringLiteral("  ,  ");
    QString priceOut = QStringLiteral("  ,  ");
    // The settings file the prices were read from (zarvum-cli), named by the
    // message about a price that is not a number; empty when they come from
    // the window's price fields.
    QString pricesFile;
    // The list of sites that are not charged (items ended by ";") and its switch.
    bool siteListActive = false;
    QString siteList;
    // Charts above the summary's tables (traffic or letters per day, the
    // largest users); off, the page is exactly the tables.
    bool charts = false;
    // Numbers and dates in pages are written in this locale.
    QLocale locale;
};

} // namespace zarvum
