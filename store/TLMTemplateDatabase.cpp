#include "store/TLMTemplateDatabase.h"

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
    // NewOnly refuses an existing file, so a document's database is never overwritten here; the
    // new file gets the ordinary permissions of the user's files rather than the resource's.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        setErrorDescription(errorDescription, file.errorString());
        return false;
    }
    const bool written = file.write(data) == data.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        setErrorDescription(errorDescription, written ? file.errorString() : writeError);
        file.remove();
        return false;
    }
    return true;
}
