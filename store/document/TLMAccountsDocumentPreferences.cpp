/*
 * Holds one unowned, process-wide pointer, so an installed object must be uninstalled or replaced
 * before it is destroyed.
 */
#include "store/document/TLMAccountsDocumentPreferences.h"

namespace {

TLMAccountsDocumentPreferences *installed = nullptr;

} // namespace

TLMAccountsDocumentPreferences *TLMAccountsDocumentPreferences::sharedPreferences()
{
    return installed;
}

void TLMAccountsDocumentPreferences::setSharedPreferences(TLMAccountsDocumentPreferences *preferences)
{
    installed = preferences;
}
