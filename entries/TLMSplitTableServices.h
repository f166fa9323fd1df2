// The split table that the register's entry sheets show, for the other sheets that edit an
// entry's split lines (the import preview's): its model, which asks its owner for the lines, its
// delegate with the cells it makes, which asks the owner the rest.
#pragma once

#include "entries/TLMSplitTableCells.h"
#include "entries/TLMSplitTableDelegate.h"
#include "entries/TLMSplitTableModel.h"
