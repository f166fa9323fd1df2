// The alert of a save that found the document's volume gone: it says which document and which
// volume, and where to ask for help. The support address is a build setting.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/text/TLMLocalized.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifndef TALLOMIR_SUPPORT_EMAIL
#error "TALLOMIR_SUPPORT_EMAIL must name the maker's support address"
#endif

namespace {

// A package shows its name without the extension, as the document's title does.
QString displayNameOfPath(const QString &path)
{
    return QFileInfo(path).completeBaseName();
}

} // namespace

void TLMAccountsDocument::presentDocumentVolumeNoLongerAvailable(const QVariantMap &paths)
{
    QVPrompt alert;
    alert.statement = QVFormat(
        TLMLocalized("The document \"%@\" can't be saved because the volume \"%@\" is no longer available."),
        displayNameOfPath(paths.value(QStringLiteral("documentPath")).toString()),
        QFileInfo(paths.value(QStringLiteral("volumePath")).toString()).fileName());
    alert.message =
        TLMLocalized(
            "If the document is on an external or removable drive, make sure it's firmly connected and "
            "accessible from the Finder.  If the document is on a network device, make sure it's mounted "
            "and accessible from the Finder.") +
        QStringLiteral("\n\n") +
        QVFormat(
            TLMLocalized("Not sure what to do?  Leave things as-is and get in touch with Quorvex Support at "
                         "%@.  We'll be happy to help!"),
            QStringLiteral(TALLOMIR_SUPPORT_EMAIL));
    alert.buttonTitles = {TLMLocalized("OK")};
    alert.returnButton = 0;
    std::ignore = QVPromptUser(alert);
}
