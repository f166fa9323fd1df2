// The check a category name passes when the user ends renaming it in the category outline: a name
// holding ":" anywhere (typed, pasted or set otherwise) would read as a path of several levels, and
// a blank name names nothing, so both are refused with the texts the outline's alert shows; a name
// that another category of the same parent already has, in any letter case, is refused too (the
// outline tells the user with the duplicate-name alert). The same name under another parent passes.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct TLMCategoryNameRefusal
{
    enum class Reason { reservedCharacter, blank, sameNameAsSibling };
    Reason reason;
    // The alert's statement and message (empty for a sibling's name).
    QString statement;
    QString message;
    // The sibling whose name it is, as that sibling spells it.
    QString siblingName;
};

// Nothing when `name` may stand; `otherSiblingNames` are the names of the category's siblings
// (the other children of its parent, or the other top-level categories), itself left out.
std::optional<TLMCategoryNameRefusal> TLMCategoryNameRefusalForName(const QString &name,
                                                                    const QStringList &otherSiblingNames);
