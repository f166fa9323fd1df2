// The damaged-document dialogue. There is no repair yet, so a damaged database is reported as
// one that cannot be repaired.
#include "store/TLMAccountsDocument.h"

int32_t TLMAccountsDocument::presentDocumentIsDamaged()
{
    return 0;
}
