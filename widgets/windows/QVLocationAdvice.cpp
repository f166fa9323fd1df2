/*
 * Asks the user whether to go on with a document on a volume that the advice covers. Both entry
 * points turn their URL into a path and hand it to advise(), which picks one of three user
 * defaults by the kind of volume, builds the message for it and shows the prompt. The default is
 * counter and off switch in one, and its key also selects the message text. Opening and saving
 * share it, so silencing one silences the other for that kind of volume.
 */
#include "widgets/windows/QVLocationAdvice.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "platform/QVUserDefaults.h"
#include "widgets/drawing/QVNSAttributedStringAdditions.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifndef TALLOMIR_WEBSITE_URL
#error "TALLOMIR_WEBSITE_URL must name the maker's web site"
#endif

using namespace QVNSFileManagerAdditions;

namespace {

// The counts are stored under these keys, so renaming one would lose its count and a -1 saved
// there.
const QString localFileSystemsKey = QStringLiteral("recommendedAppleFilesystems");
const QString smbSharesKey = QStringLiteral("recommendedAppleSMBFlavors");
const QString otherSharesKey = QStringLiteral("recommendedAppleFilesharing");

QString localized(const char *text)
{
    // The lookup runs at each call, so the text follows the translator installed at that moment.
    return QCoreApplication::translate("QuorvexKit", text);
}

bool isSMBShare(const QString &path)
{
    // The type names are matched exactly; another remote type gets the advice for other protocols.
    const QString type = fileSystemTypeOfItemAtPath(path);
    return type == QStringLiteral("cifs") || type == QStringLiteral("smb3");
}

// The volume's name: the last component of its mount point.
QString volumeName(const QString &path)
{
    const QString mountPoint = volumeOfItemAtPath(path);
    const QString name = QFileInfo(mountPoint).fileName();
    // A mount point of "/" has no last component, so it is shown itself; /media/usb gives usb.
    return name.isEmpty() ? mountPoint : name;
}

// The statement names the document as people see it: without the package's extension.
QString documentDisplayName(const QString &path)
{
    const QFileInfo info(path);
    // Only the last extension goes: a package named Plan.v2.ext is shown as Plan.v2, while an
    // ordinary file keeps its whole name.
    return TLMPackageFileDialog::isPackagePath(path) ? info.completeBaseName() : info.fileName();
}

// The mount table is set by whoever mounted the volume, so its names are text, never markup.
QString messageHTML(const QString &key, const QString &path)
{
    const QString name = volumeName(path).toHtmlEscaped();
    QString text;
    if (key == localFileSystemsKey) {
        text = QVFormat(
            localized("The volume \"<strong>%@</strong>\" isn't formatted for <strong>ext4</strong>, "
                      "<strong>XFS</strong> or <strong>Btrfs</strong>.  Linux provides basic support for "
                      "other filesystem formats but <strong>doesn't guarantee data integrity</strong>.  "
                      "While we've worked around the issues we know of, there could be others hiding out "
                      "there - and future versions of Linux may bring new surprises.  <strong>We strongly "
                      "recommend</strong> saving or moving your document to a volume formatted for "
                      "<strong>ext4</strong>, <strong>XFS</strong> or <strong>Btrfs</strong>, if at all "
                      "possible."),
            name);
    } else if (key == smbSharesKey) {
        // The arguments follow the order of the placeholders: volume name, then format
        // description. The description is escaped too, since it lands in the same markup.
        text = QVFormat(
            localized(
                "The volume \"<strong>%@</strong>\" is shared with <strong>%@</strong>, a flavor of the "
                "<strong>SMB</strong> protocol Linux supports with <strong>no guarantee of data "
                "integrity</strong>.  While we've worked around <strong>some</strong> of the issues "
                "we know of, others remain and may appear at random.  There could be others hiding "
                "out there - and future versions of Linux may bring new surprises.  <strong>We "
                "strongly recommend</strong> working from a volume on this computer formatted for "
                "<strong>ext4</strong>, <strong>XFS</strong> or <strong>Btrfs</strong>, if at all "
                "possible."),
            name, fileSystemFormatDescriptionOfItemAtURL(QUrl::fromLocalFile(path)).toHtmlEscaped());
    } else {
        text = QVFormat(
            localized("The volume \"<strong>%@</strong>\" is shared with a protocol besides "
                      "<strong>SMB</strong>.  Linux provides basic support for other sharing protocols but "
                      "<strong>doesn't guarantee data integrity</strong>.  While we've worked around the "
                      "issues we know lead to data loss, there could be others hiding out there - and "
                      "future versions of Linux may bring new surprises.  <strong>We strongly "
                      "recommend</strong> working from a volume on this computer formatted for "
                      "<strong>ext4</strong>, <strong>XFS</strong> or <strong>Btrfs</strong>, if at all "
                      "possible."),
            name);
    }
    const QString link = QStringLiteral(TALLOMIR_WEBSITE_URL "/support/redirect_wheretosavedocuments.html");
    // Both arguments go in with one arg() call, so a %2 inside the address would not be taken for
    // a placeholder.
    text += QStringLiteral("<br><br><strong><a href=\"%1\">%2</a></strong>")
                .arg(link.toHtmlEscaped(), localized("Learn more about where to store your data"));
    return QVFormat(QStringLiteral("<body>%@</body>"), text);
}

bool advise(const QString &path, const QString &statement, const QString &firstButton,
            const QString &secondButton)
{
    const QString key = QVLocationAdviceDefaultsKey(path);
    const qint64 shown = QVUserDefaults::integerForKey(key);
    // The user ticked the box earlier, so the answer is to go on without a prompt.
    if (shown < 0)
        return true;
    const QFont font = QVAlert::messageFont();
    QVPrompt prompt;
    prompt.statement = statement;
    // A font sized in pixels reports a point size of -1; its pixel size is used then.
    prompt.message = QVNSAttributedStringAdditions::attributedStringWithHTMLString(
        messageHTML(key, path), float(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize()));
    prompt.buttonTitles = {firstButton, secondButton};
    // Index 0 is the first title, which both callers give to the cautious choice.
    prompt.returnButton = 0;
    bool neverAgain = false;
    // The box's state comes back through this pointer, so the variable has to outlive the prompt.
    prompt.dontShowThisAgain = &neverAgain;
    const qint64 answer = QVPromptUser(prompt);
    // Saved whichever button was chosen: a count of 4 becomes 5, or -1 with the box ticked.
    QVUserDefaults::setInteger(key, neverAgain ? -1 : shown + 1);
    // Index 1 is the second button, "Open Anyway" or "Continue"; any other answer returns false.
    return answer == 1;
}

} // namespace

QString QVLocationAdviceDefaultsKey(const QString &path)
{
    // Locality is decided first, so the file system type matters only for volumes that are not
    // local.
    if (volumeOfItemAtPathIsLocal(path))
        return localFileSystemsKey;
    return isSMBShare(path) ? smbSharesKey : otherSharesKey;
}

bool QVAdviseVolumeBeforeOpening(const QUrl &documentURL)
{
    // With a trailing slash, as a folder's URL may have, QFileInfo would find an empty file name
    // for the statement.
    const QString path = documentURL.adjusted(QUrl::StripTrailingSlash).toLocalFile();
    return advise(path,
                  QVFormat(localized("We strongly recommend moving \"%@\" to a different location."),
                           documentDisplayName(path)),
                  localized("Move Document"), localized("Open Anyway"));
}

bool QVAdviseVolumeBeforeSaving(const QUrl &locationURL)
{
    // The statement names no document here, so the path serves only to find the volume.
    const QString path = locationURL.adjusted(QUrl::StripTrailingSlash).toLocalFile();
    return advise(path, localized("We strongly recommend selecting a different location."),
                  localized("Go Back"), localized("Continue"));
}
