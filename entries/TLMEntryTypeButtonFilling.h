// The entry sheets' and the multiple-change sheet's type button: filled with the type items given
// and set to an entry's type.
#pragma once

#include "entries/TLMEntryFieldServices.h"
