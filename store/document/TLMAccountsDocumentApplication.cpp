/*
 * Keeps one process-wide pointer, null at first, which the setter overwrites without deleting the
 * former application and the getter returns.
 */
#include "store/document/TLMAccountsDocumentApplication.h"

namespace {

TLMAccountsDocumentApplication *installed = nullptr;

} // namespace

TLMAccountsDocumentApplication *TLMAccountsDocumentApplication::sharedApplication()
{
    return installed;
}

void TLMAccountsDocumentApplication::setSharedApplication(TLMAccountsDocumentApplication *application)
{
    installed = application;
}
