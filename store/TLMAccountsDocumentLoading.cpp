// The load of the document's records into the model. Until the table loaders are gathered here,
// an open loads nothing and counts as loaded.
#include "store/TLMAccountsDocument.h"

int32_t TLMAccountsDocument::loadAccountsData(const QString &)
{
    return 1;
}
