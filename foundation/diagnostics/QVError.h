// A failure as a value: a domain, a code, a description, an optional failure reason, the path it
// concerns and the errors it wraps. Kit operations that take an error out-parameter fill one of
// these; a default-made error is "no error".
#pragma once

#include <QList>
#include <QString>

// The domain of the kit's own copy and archive errors; the code is the failing status or errno.
inline const QString QVErrorDomain = QStringLiteral("QuorvexErrorDomain");
// Failures reported by the operating system; the code is errno.
inline const QString QVPOSIXErrorDomain = QStringLiteral("QVPOSIXErrorDomain");
// Failures of status-returning operations; the code is the status.
inline const QString QVOSStatusErrorDomain = QStringLiteral("QVOSStatusErrorDomain");

class QVError
{
public:
    QVError() = default;
    QVError(const QString &domain, qint64 code, const QString &description, const QString &failureReason = {},
            const QList<QVError> &underlyingErrors = {});

    // An error from errno (`code`), described by the system's text for it and the path.
    static QVError posixError(int code, const QString &path = {});

    bool isNull() const { return !m_set; }
    explicit operator bool() const { return m_set; }

    QString domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    // The plain description; texts here are already in the user's language, so the localized
    // description is the same text.
    QString description() const { return m_description; }
    QString localizedDescription() const { return m_description; }
    QString localizedFailureReason() const { return m_failureReason; }
    QList<QVError> underlyingErrors() const { return m_underlyingErrors; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }

private:
    bool m_set = false;
    QString m_domain;
    qint64 m_code = 0;
    QString m_description;
    QString m_failureReason;
    QString m_filePath;
    QList<QVError> m_underlyingErrors;
};

// Stores `value` through an error out-parameter that may be null.
inline void QVSetError(QVError *error, const QVError &value)
{
    if (error)
        *error = value;
}
