/*
 * Builds the HTML that the report view shows. framePage wraps a body in a complete UTF-8 page with
 * the link styles of pageStyleSheet written into it, and framePageLinkingStyleSheet builds the
 * same page but links the styles by href. statusLineText turns the link under the pointer into
 * status text. The functions keep no state and can be called in any order.
 */
#include "viewer/PageFrame.h"

#include "reports/Link.h"

namespace zarvum {

QString pageStyleSheet()
{
    return QStringLiteral("a {color: Blue;text-decoration: none}"
                          "a:active {color: black; text-decoration: underline}"
                          "a:hover {color: #4488dd;}");
}

QString framePage(const QString& body)
{
    // The style element sits at the start of the body, not in the head, and the body is added as
    // given, so it must already be markup.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body bgcolor=#ffffff>"
                          "<style type=\"text/css\">") +
           pageStyleSheet() + QStringLiteral("</style>") + body + QStringLiteral("</body></html>");
}

QString framePageLinkingStyleSheet(const QString& body, const QString& styleSheetHref)
{
    // The href is placed between the attribute's double quotes as given.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" type=\"text/css\" href=\"") +
           styleSheetHref + QStringLiteral("\"></head><body bgcolor=#ffffff>") + body +
           QStringLiteral("</body></html>");
}

QString homePageBody()
{
    return QStringLiteral("<B style=\"color:red;font-size:18px;\">Zarvum</B><B> - анализ лог файлов.</B><BR><BR>"
                          "Загрузите данные из логов программы Zedezi на странице настроек соответственно<BR>"
                          " из файлов, которые по умолчанию находятся в каталогах:<BR>"
                          "-  \\Kerio\\MailServer\\store\\logs\\mail.log <BR>"
                          "-  \\WinRoute Firewall\\logs\\http.log <BR><BR>"
                          "Программа в процессе разработки, принимаются предложения.<BR>"
                          "Просьба не судить строго пока программа не преследует комерческих целей<BR>"
                          "и пишется для личного использования в связи с возникшей необходимостью.<BR>"
                          "Все синии ссылки рабочие и используются для вывода подробных данных.<BR><BR>"
                          "На данном этапе ведется отладка анализа, разработка и дополнение отчетов.<BR>"
                          "О всех ошибках просьба писать на e-mail, буду исправлять.<BR><BR>");
}

QString statusLineText(const QString& href)
{
    const std::optional<Link> link = parseHref(href);
    // A link that parses but has an empty value gives the empty text too, the same as no link at
    // all.
    if (!link || link->value.isEmpty())
        return QString();
    return QStringLiteral("Показать подробные сведения:  ") + link->value;
}

} // namespace zarvum
