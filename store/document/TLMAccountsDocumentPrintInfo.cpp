// The document's page setup, and the document framework's printing, which the program does not
// use: the register and the summaries are printed by the window's own commands.

#include "store/document/TLMAccountsDocument.h"

#include "model/preferences/TLMPreferences.h"

bool TLMAccountsDocument::setPrintInfo(const QVariantMap &printInfo)
{
    m_printInfo = printInfo;
    // The next document, and the next print of any, start from these settings.
    // The application's preferences, when they are the installed ones; none are made here.
    if (auto *preferences = dynamic_cast<TLMPreferences *>(TLMModelPreferences::sharedPreferences()))
        preferences->setPrintInfo(printInfo);
    return general_Save();
}

bool TLMAccountsDocument::printOperationWithSettings(const QVariantMap &, QVDocumentStatus *status) const
{
    if (status)
        *status = QVDocumentStatus::userCancelled();
    return false;
}
