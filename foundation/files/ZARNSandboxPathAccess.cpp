/*
 * Asks the user about a path that fails the access check, and turns paths and file URLs into
 * byte-string aliases and back. The user's consent is not the result: the path is checked again
 * after it, and that second check decides. The URL conversions go through the path ones, so the
 * size limit and the empty results hold for both.
 */
#include "foundation/files/ZARNSandboxPathAccess.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QCoreApplication>
#include <QFile>

using namespace QVNSFileManagerAdditions;

namespace {

QString localized(const char *text)
{
    return QCoreApplication::translate("ZARNSandboxPathAccess", text);
}

} // namespace

bool ZARNConfirmSandboxPathAccess(const QString &path, const QString &message)
{
    if (isAccessibleFileAtPath(path))
        return true;
    QVPrompt panel;
    panel.title = localized("Allow Access");
    panel.message =
        message.isEmpty()
            ? QVFormat(localized("%@ needs to access this path to continue.  Click Allow to continue."),
                       QCoreApplication::applicationName())
            : message;
    // The order here fixes the answer numbers, 0 for Allow and 1 for Cancel, which the two button
    // indices and the test of the answer depend on.
    panel.buttonTitles = {localized("Allow"), localized("Cancel")};
    panel.returnButton = 0;
    panel.escapeButton = 1;
    panel.folderPanelPath = path;
    panel.folderPanelOffersOnlyItsPath = true;
    if (QVPromptUser(panel) != 0) {
        QVLog(QStringLiteral("The user denied access to %@."), path);
        return false;
    }
    return isAccessibleFileAtPath(path);
}

QString ZARNPathFromAlias(const QByteArray &alias)
{
    // System calls end a path at its first zero byte, so an alias holding one would name a
    // different item.
    if (alias.isEmpty() || alias.size() > ZARNAliasMaximumSize || alias.contains('\0'))
        return QString();
    return QFile::decodeName(alias);
}

QByteArray ZARNAliasFromPath(const QString &path)
{
    const QByteArray alias = QFile::encodeName(path);
    // The limit counts encoded bytes, not characters: 10240 bytes are kept, 10241 give an empty
    // alias.
    return alias.size() > ZARNAliasMaximumSize ? QByteArray() : alias;
}

QUrl ZARNURLFromAlias(const QByteArray &alias)
{
    const QString path = ZARNPathFromAlias(alias);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QByteArray ZARNAliasFromURL(const QUrl &url)
{
    return url.isLocalFile() ? ZARNAliasFromPath(url.toLocalFile()) : QByteArray();
}
