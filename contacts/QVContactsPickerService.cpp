/*
 * Runs the shared controller's modal session and passes on the chosen row's texts, or an empty
 * result without one.
 */
#include "contacts/QVContactsPickerService.h"

#include "contacts/QVContactsController.h"

std::optional<TLMPickedContact> QVContactsPickerService::runModal()
{
    const std::optional<QVContactEntry> entry = QVContactsController::sharedContactsController().runModal();
    if (!entry)
        return std::nullopt;
    return TLMPickedContact{entry->displayName().text, entry->displayAddress()};
}
