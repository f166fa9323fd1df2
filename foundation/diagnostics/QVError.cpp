// The error value of the kit.

#include "foundation/diagnostics/QVError.h"

#include <cstring>

// Marks the error as set whatever the code, so even code 0 does not read as "no error". The file
// path stays empty until setFilePath.
QVError::QVError(const QString &domain, qint64 code, const QString &description, const QString &failureReason,
                 const QList<QVError> &underlyingErrors)
    : m_set(true), m_domain(domain), m_code(code), m_description(description), m_failureReason(failureReason),
      m_underlyingErrors(underlyingErrors)
{
}

QVError QVError::posixError(int code, const QString &path)
{
    QString text = QString::fromLocal8Bit(std::strerror(code));
    // With a path, the text reads like "/tmp/a: No such file or directory".
    if (!path.isEmpty())
        text = QStringLiteral("%1: %2").arg(path, text);
    QVError error(QVPOSIXErrorDomain, code, text);
    error.setFilePath(path);
    return error;
}
