/*
 * Parses each row's first two columns as decimal integers and appends them to parallel lists.
 */
#include "sqlite/TLMSQLiteExecCollectIntInt.h"

#include <cstdlib>

int TLMSQLiteExecCollectIntInt(void *context, int columnCount, char **values, char **)
{
    auto *lists = static_cast<TLMSQLiteIntIntLists *>(context);
    for (int column = 0; column < 2; ++column) {
        // A one-column row still appends 0 to the second list, so both stay equally long.
        const char *value = column < columnCount ? values[column] : nullptr;
        (*lists)[column].append(value ? std::strtoll(value, nullptr, 10) : 0);
    }
    return 0;
}
