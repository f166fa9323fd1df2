/*
 * Tests the proposed name against three rules in a fixed order and returns at the first one it
 * breaks, so a name such as " : " is refused for its reserved character, and the caller never has
 * more than one reason to show.
 */
#include "model/entries/TLMAccountEntryCategoryNameCheck.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/text/TLMLocalized.h"

std::optional<TLMCategoryNameRefusal> TLMCategoryNameRefusalForName(const QString &name,
                                                                    const QStringList &otherSiblingNames)
{
    using Reason = TLMCategoryNameRefusal::Reason;
    if (name.contains(QLatin1Char(':')))
        return TLMCategoryNameRefusal{
            Reason::reservedCharacter,
            TLMLocalized("The ':' character is reserved and can't be used in Category names."),
            QVFormat(TLMLocalized("':' is used to separate Category names in other parts of %@.  Use a "
                                  "different character, such as '-' or '_'."),
                     TLMLocalized("Tallomir")),
            {}};
    // White space alone shows as no name at all in every list.
    if (name.trimmed().isEmpty())
        return TLMCategoryNameRefusal{Reason::blank,
                                      TLMLocalized("Category names can't be blank."),
                                      TLMLocalized("Enter a non-blank name to describe the Category."),
                                      {}};
    // The first match in list order is reported: "food" beside a sibling "Food" returns "Food".
    // The category's own name must not be in the list, or ending a rename without a change would
    // be refused.
    for (const QString &sibling : otherSiblingNames)
        if (sibling.compare(name, Qt::CaseInsensitive) == 0)
            return TLMCategoryNameRefusal{Reason::sameNameAsSibling, {}, {}, sibling};
    return std::nullopt;
}
