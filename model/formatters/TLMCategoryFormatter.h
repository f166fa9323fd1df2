// Turns a category into its full name for display, and typed text back into a category among a
// list: the first category whose own name is exactly the text, letter case included. Fields that
// show categories use it; their attributed text is made by the widget that shows it.
#pragma once

#include "model/entries/TLMAccountEntryCategory.h"

class TLMCategoryFormatter
{
public:
    // The categories among which typed text is matched; empty after construction.
    const TLMAccountEntryCategoryList &categories() const { return m_categories; }
    void setCategories(const TLMAccountEntryCategoryList &categories) { m_categories = categories; }

    // The category's full name; "" for no category.
    QString stringForObjectValue(const TLMAccountEntryCategory *category) const;
    // true with the matching category in `object`; false when none matches or the list is empty. The
    // error description is never set.
    [[nodiscard]] bool getObjectValue(std::shared_ptr<TLMAccountEntryCategory> *object, const QString &string,
                                      QString *errorDescription = nullptr) const;

private:
    TLMAccountEntryCategoryList m_categories;
};
