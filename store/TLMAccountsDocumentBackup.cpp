// Automatic backups of the package. None is made yet: no backup is ever due.
#include "store/TLMAccountsDocument.h"

void TLMAccountsDocument::backup(const QString &) {}
