// File-URL functions.

#include "foundation/files/QVNSURLAdditions.h"

#include "foundation/diagnostics/QVLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace QVNSURLAdditions {

// Both functions reduce a URL to its local path, which is empty for a URL that is not a file's,
// and pass it through Qt's file-name encoding.
QString fileSystemRepresentationString(const QUrl &url)
{
    return QFile::decodeName(QFile::encodeName(url.toLocalFile()));
}

bool isSecurityScoped(const QUrl &url)
{
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    // An empty path skips access(2), so errno has meaning only for the other case.
    if (!path.isEmpty() && ::access(path.constData(), R_OK) == 0)
        return true;
    QVLog(QStringLiteral("%s:  %@"), __func__,
          path.isEmpty() ? QStringLiteral("not a file URL") : QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace QVNSURLAdditions
