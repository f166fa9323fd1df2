// What each cell of a register carries beside Qt's text, colour, font and alignment roles.
#pragma once

#include <qnamespace.h>

namespace TLMRegisterCellRoles {
enum Role {
    // Qt::TextElideMode.
    ElideModeRole = Qt::UserRole + 1,
    // The text's slant: 0.1 for a transfer and its split lines; no value otherwise.
    ObliquenessRole,
    // true on an expanded entry's amount cells that show an amount.
    UnderlineRole,
    // On a check box cell: whether a click may change it (false for "cleared" on a reconciled
    // entry). Cells without a check box carry no value.
    CheckBoxEnabledRole,
};
} // namespace TLMRegisterCellRoles
