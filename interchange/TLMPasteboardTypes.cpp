/*
 * Joins a fixed prefix, the bundle identifier and a suffix into the private type names. Each of
 * these names is built on the first call of its function and kept in a static there, so the bundle
 * identifier must be settled before then: a later change would not reach a name already made. The
 * tab-separated type is a public MIME name without the identifier, so that other programs can
 * recognise it.
 */
#include "interchange/TLMPasteboardTypes.h"

#include "foundation/files/QVTemporaryDirectoryManager.h"

namespace TLMPasteboardTypes {

// The suffix brings its own leading dot, as in ".entrydata", and is read as Latin-1.
QString typeWithSuffix(const char *suffix)
{
    return QStringLiteral("application/x-") + QVTemporaryDirectoryManager::bundleIdentifier() +
           QLatin1String(suffix);
}

QString versionData()
{
    static const QString type = typeWithSuffix(".versiondata");
    return type;
}

QString documentIDData()
{
    static const QString type = typeWithSuffix(".documentiddata");
    return type;
}

QString sessionIDData()
{
    static const QString type = typeWithSuffix(".sessioniddata");
    return type;
}

QString accountIDData()
{
    static const QString type = typeWithSuffix(".accountiddata");
    return type;
}

QString entryData()
{
    static const QString type = typeWithSuffix(".entrydata");
    return type;
}

QString draggedEntryData()
{
    static const QString type = typeWithSuffix(".draggedentrydata");
    return type;
}

QString draggedAccountData()
{
    static const QString type = typeWithSuffix(".draggedaccountdata");
    return type;
}

QString draggedCategoryData()
{
    static const QString type = typeWithSuffix(".draggedcategorydata");
    return type;
}

QString scheduleData()
{
    static const QString type = typeWithSuffix(".scheduledata");
    return type;
}

QString splitLineItemData()
{
    static const QString type = typeWithSuffix(".splitlineitemdata");
    return type;
}

QString tabSeparatedValues()
{
    return QStringLiteral("text/tab-separated-values");
}

} // namespace TLMPasteboardTypes
