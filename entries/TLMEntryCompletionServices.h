// What the entry sheets share with the other sheets whose boxes complete payees, descriptions and
// categories (the import preview's): the completing cells' answers, the wiring of the boxes, and
// the words and confirmation of the offer to give a name one letter case.
#pragma once

#include "entries/TLMEntryCompletingCells.h"
#include "entries/TLMEntryCompletionSupport.h"
#include "entries/TLMEntryDetailCaseVariants.h"
