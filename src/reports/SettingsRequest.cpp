/*
 * Copies one log kind's period and stored report settings into a ReportRequest; an empty stored
 * price leaves the request's own price field untouched.
 */
#include "reports/SettingsRequest.h"

#include "settings/Settings.h"

namespace zarvum {

ReportRequest requestFromSettings(const Settings& settings, LogKind kind, QDate start, QDate end)
{
    ReportRequest r;
    r.kind = kind;
    r.start = start;
    r.end = end;
    // QLocale() takes the application's default locale.
    r.locale = QLocale();
    // Nothing stored: the untouched price field.
    if (const QString in = settings.priceInText(); !in.isEmpty())
        r.priceIn = in;
    if (const QString out = settings.priceOutText(); !out.isEmpty())
        r.priceOut = out;
    r.pricesFile = settings.filePath();
    r.siteListActive = settings.siteListActive();
    r.siteList = settings.siteList();
    // The ticked sections are stored per log kind, so they come from the kind being requested.
    r.sections = settings.reportSections(kind);
    r.charts = settings.charts();
    return r;
}

} // namespace zarvum
