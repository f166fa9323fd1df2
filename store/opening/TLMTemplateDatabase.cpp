#include "store/opening/TLMTemplateDatabase.h"

#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QFile>

namespace {

void setErrorDescription(QString *errorDescription, const QString &text)
{
    if (errorDescription)
        *errorDescription = text;
}

} // namespace

QString TLMTemplateDatabasePath()
{
    return QStringLiteral(":/Accounts.db");
}

QByteArray TLMTemplateDatabaseData()
{
    QFile file(TLMTemplateDatabasePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TLMCopyTemplateDatabaseToPath(const QString &path, QString *errorDescription)
{
    const QByteArray data = TLMTemplateDatabaseData();
    if (data.isEmpty()) {
        setErrorDescription(errorDescription,
                            QStringLiteral("The template database is missing from the program."));
        return false;
    }
    // A document's database is its owner's alone (0600, whatever the umask). It is written whole and
    // synced beside its name first, so a crash never leaves part of a database under it; an
    // existing file is never replaced.
    QVError error;
    if (!QVNSFileManagerAdditions::createFileAtPath(path, data, 0600, &error)) {
        setErrorDescription(errorDescription, error.description());
        return false;
    }
    return true;
}
