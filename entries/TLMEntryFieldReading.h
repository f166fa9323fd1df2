// How the entry sheets, the multiple-change sheet and the split table read what was typed: an
// amount (a leading "=" makes it a sum to work out) and a category's full name.
#pragma once

#include "entries/TLMEntryFieldServices.h"
