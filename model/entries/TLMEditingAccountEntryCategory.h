// The category editor's working copy of a category: a category that also knows whether an entry,
// split line or schedule refers to it. Its whole subtree is made of editing categories; its copy
// is a plain category again.
#pragma once

#include "model/entries/TLMAccountEntryCategory.h"

class TLMEditingAccountEntryCategory : public TLMAccountEntryCategory
{
public:
    TLMEditingAccountEntryCategory() = default;
    // As the base, with editing children; not in use.
    explicit TLMEditingAccountEntryCategory(const QVariantMap &dictionary);

    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }

protected:
    std::shared_ptr<TLMAccountEntryCategory> makeChild(const QVariantMap &dictionary) const override;

private:
    bool m_inUse = false;
};
