// The refusal of a database that a newer program version wrote: the user learns which version
// it needs and is offered the update (same major version) or the upgrade page (a later one).
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/text/TLMLocalized.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "store/upgrade/TLMDataVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char *const upgradePageAddress = "https://www.quorvex.example/tallomir/upgrade";

// The first number of the running program's short version.
int runningMajorVersion()
{
    // "4.2.1" splits into "4", "2" and "1", giving 4; text that does not start with a digit gives
    // an empty first piece and so 0.
    return QStringLiteral(TALLOMIR_VERSION)
        .split(QRegularExpression(QStringLiteral("[^0-9]+")))
        .value(0)
        .toInt();
}

} // namespace

// Only informs the user and starts what they choose; the caller has already compared the data
// versions and ends the open itself afterwards. The opening passes false for the document's own
// working database, and true for a conflict version or stray copy it was about to merge.
void TLMAccountsDocument::handleDocumentAtURL(const QUrl &url, const QString &workingDatabasePath,
                                              bool hasBeenModifiedByNewerVersionOnAnotherDevice)
{
    // The version comes from the database that was refused, which may be a scratch copy, while the
    // URL supplies just the name shown.
    const int databaseMajorVersion = TLMReadAppMajorVersionAtPath(workingDatabasePath);
    const QString applicationName = TLMLocalized("Tallomir");
    const QString displayName = QFileInfo(url.toLocalFile()).completeBaseName();
    const bool onAnotherDevice = hasBeenModifiedByNewerVersionOnAnotherDevice;
    // Tests equality, not order: with 4 running, a database from 4 leads to the update, and one
    // from 5 to the upgrade page.
    const bool sameMajorVersion = databaseMajorVersion == runningMajorVersion();
    QVPrompt prompt;
    if (!sameMajorVersion) {
        // Both wordings share one argument list, so their placeholders must keep the same order:
        // document, application, version number.
        prompt.statement = QVFormat(
            TLMLocalized(
                onAnotherDevice
                    ? "The document \"%@\" has been modified by %@ %d on another device and can't be opened."
                    : "The document \"%@\" has been modified by %@ %d and can't be opened."),
            displayName, applicationName, databaseMajorVersion);
        prompt.message = QVFormat(TLMLocalized("Upgrade to %@ %d, then try to open the document again."),
                                  applicationName, databaseMajorVersion);
        prompt.buttonTitles = {TLMLocalized("OK"), TLMLocalized("Upgrade")};
    } else {
        prompt.statement =
            QVFormat(TLMLocalized(onAnotherDevice
                                      ? "The document \"%@\" has been modified by a newer version of %@ on "
                                        "another device and can't be opened."
                                      : "The document \"%@\" has been modified by a newer version of %@ and "
                                        "can't be opened."),
                     displayName, applicationName);
        prompt.message = QVFormat(
            TLMLocalized("Install the most recent version of %@, then try to open the document again."),
            applicationName);
        prompt.buttonTitles = {TLMLocalized("OK"), TLMLocalized("Update")};
    }
    prompt.returnButton = 0;
    // Answers are indexes into buttonTitles. Both branches put their action second, so 1 means
    // Upgrade or Update, and any other answer leaves without doing anything.
    if (QVPromptUser(prompt) != 1)
        return;
    TLMAccountsDocumentApplication *application = TLMAccountsDocumentApplication::sharedApplication();
    if (!application)
        return;
    // The same flag chose the button's title, which keeps the action in step with what the user
    // clicked.
    if (sameMajorVersion)
        application->checkForUpdates();
    else
        application->openURL(QUrl(QString::fromLatin1(upgradePageAddress)));
}
