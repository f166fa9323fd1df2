#include "sqlite/TLMSQLiteExecCollectIntIntDouble.h"

#include <clocale>
#include <cstdlib>

namespace {

// atof under the C locale: the user's locale may read "12.5" as 12 where it writes a decimal comma.
double readDouble(const char *value)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return cLocale ? strtod_l(value, nullptr, cLocale) : std::strtod(value, nullptr);
}

} // namespace

int TLMSQLiteExecCollectIntIntDouble(void *context, int columnCount, char **values, char **)
{
    auto *lists = static_cast<TLMSQLiteIntIntDoubleLists *>(context);
    const auto column = [&](int index) { return index < columnCount ? values[index] : nullptr; };
    lists->first.append(column(0) ? std::strtoll(column(0), nullptr, 10) : 0);
    lists->second.append(column(1) ? std::strtoll(column(1), nullptr, 10) : 0);
    lists->third.append(column(2) ? readDouble(column(2)) : 0.0);
    return 0;
}
