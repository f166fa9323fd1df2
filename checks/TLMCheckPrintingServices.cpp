#include "checks/TLMCheckPrintingServices.h"

#include "checks/TLMCheckTemplateStore.h"

bool TLMCheckTemplatesUnavailable()
{
    return TLMCheckTemplateStore::sharedCheckTemplateStore() == nullptr;
}
