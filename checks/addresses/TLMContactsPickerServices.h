// The contacts picker that the address windows take a payee's postal address from. The shell
// installs it; while none is installed the commands that need it stay disabled.
#pragma once

#include <QString>

#include <optional>

// One chosen contact: the name shown for it and its postal address as lines of text, either of
// which may be empty.
struct TLMPickedContact
{
    QString displayName;
    QString displayAddress;
};

class TLMContactsPickerServices
{
public:
    virtual ~TLMContactsPickerServices() = default;
    // Shows the picker modal to the whole program; nothing when the user cancelled.
    virtual std::optional<TLMPickedContact> runModal() = 0;
};

// The installed picker (not owned); null removes it.
void TLMSetContactsPicker(TLMContactsPickerServices *picker);
TLMContactsPickerServices *TLMSharedContactsPicker();

// Whether a chosen contact can give an address: it has a name and a non-empty address.
bool TLMContactHasAddress(const std::optional<TLMPickedContact> &contact);
