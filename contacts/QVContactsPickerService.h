// The contacts picker as the check-address windows reach it: the shell installs one.
#pragma once

#include "checks/addresses/TLMContactsPickerServices.h"

class QVContactsPickerService : public TLMContactsPickerServices
{
public:
    // Runs the one picker modally; the chosen row's name and address as plain text.
    std::optional<TLMPickedContact> runModal() override;
};
