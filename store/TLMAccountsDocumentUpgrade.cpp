// The upgrade of an older data version. There is no upgrade yet: it is declined, and an older
// document is not opened.
#include "store/TLMAccountsDocument.h"

bool TLMAccountsDocument::upgrade(bool)
{
    return false;
}
