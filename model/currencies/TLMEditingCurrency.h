// The options sheet's working copy of a currency: a currency that also knows whether an account
// uses the document currency it was made from, and which one that was (none for a currency added
// in the sheet), so that at OK each account can be given the copy of its own currency.
#pragma once

#include "model/currencies/TLMCurrency.h"

class TLMEditingCurrency : public TLMCurrency
{
public:
    // The defaults of a new currency; not in use, no original.
    TLMEditingCurrency() = default;
    // From a currency's dictionary form; not in use, no original.
    explicit TLMEditingCurrency(const QVariantMap &dictionary) : TLMCurrency(dictionary) {}

    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }
    // Not owned: the document keeps it until the copy replaces it.
    const TLMCurrency *original() const { return m_original; }
    void setOriginal(const TLMCurrency *original) { m_original = original; }

private:
    bool m_inUse = false;
    const TLMCurrency *m_original = nullptr;
};
