// The dictionary form of a category for tests: a name, the identifier (0, number), a fixed
// modification time and the children's dictionaries.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QVariantMap>

inline QVariantMap TestCategoryDictionary(const QString &name, int number, const QVariantList &children = {})
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("idee"), QVUIIDAdditions::dataWithUIID(QVUIIDMake(0, number))},
            {QStringLiteral("modifiedDate"), 10.5},
            {QStringLiteral("children"), children}};
}
