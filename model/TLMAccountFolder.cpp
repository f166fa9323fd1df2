// A folder starts with the null identifier, no account and no entries.
#include "model/TLMAccountFolder.h"

TLMAccountFolder::TLMAccountFolder() : m_idee(QVUIIDNull()) {}
