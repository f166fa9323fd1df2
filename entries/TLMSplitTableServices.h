// The split table that the register's entry sheets show, for the other sheets that edit an
// entry's split lines (the import preview's): its model, which asks its owner for the lines.
#pragma once

#include "entries/TLMSplitTableModel.h"
