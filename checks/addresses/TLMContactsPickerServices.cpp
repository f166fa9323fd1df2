/*
 * Keeps one process-wide pointer to the contacts picker, null until one is set, and tests whether
 * a picked contact can be used.
 */
#include "checks/addresses/TLMContactsPickerServices.h"

namespace {

TLMContactsPickerServices *installedPicker = nullptr;

} // namespace

void TLMSetContactsPicker(TLMContactsPickerServices *picker)
{
    installedPicker = picker;
}

TLMContactsPickerServices *TLMSharedContactsPicker()
{
    return installedPicker;
}

bool TLMContactHasAddress(const std::optional<TLMPickedContact> &contact)
{
    return contact && !contact->displayName.isEmpty() && !contact->displayAddress.isEmpty();
}
