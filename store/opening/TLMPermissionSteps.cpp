/*
 * Builds the message as one HTML string from localized plain text: the steps first, then the link.
 */
#include "store/opening/TLMPermissionSteps.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/text/TLMLocalized.h"

namespace {

// The help page behind the permissions link.
const char *const permissionsHelpAddress = "https://www.quorvex.example/tallomir/help/permissions";

} // namespace

QString TLMPermissionStepsMessage()
{
    const QString steps =
        TLMLocalized("1. Click the \"Go to\" button below.\n\n2. In the file manager, open the "
                     "properties of the folder.\n\n3. On the Permissions tab, be sure you have "
                     "read & write permission.");
    const QString link = QVFormat(TLMLocalized("Learn more about %@"), TLMLocalized("permissions"));
    // The text is escaped before the line breaks go in; the other way round, the br tags would be
    // escaped too and shown as text. The ampersand in "read & write" is what needs the escape.
    return QStringLiteral("<html>") +
           QVFormat(QStringLiteral("%@\n\n"), steps).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
           QStringLiteral("<a href=\"%1\">%2</a>")
               .arg(QLatin1String(permissionsHelpAddress), link.toHtmlEscaped());
}
