#include "model/entries/TLMEditingAccountEntryCategory.h"

TLMEditingAccountEntryCategory::TLMEditingAccountEntryCategory(const QVariantMap &dictionary)
{
    // Read here rather than in the base's constructor, where the children would be made of the
    // base class.
    initWithDictionary(dictionary);
}

std::shared_ptr<TLMAccountEntryCategory>
TLMEditingAccountEntryCategory::makeChild(const QVariantMap &dictionary) const
{
    return std::make_shared<TLMEditingAccountEntryCategory>(dictionary);
}
