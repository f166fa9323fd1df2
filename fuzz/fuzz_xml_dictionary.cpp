// The XML dictionary reader takes downloaded statements and other documents from outside. Any
// bytes must give a tree (perhaps empty), never a crash, a hang or a flood of memory.
#include "FuzzSupport.h"

#include "foundation/collections/QVXMLDictionaryFactory.h"

#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::ignore = QVXMLDictionaryFactory::dictionaryWithData(fuzzBytes(data, size));
    return 0;
}
