/*
 * Holds the unowned pointer to the installed preferences in an atomic, so threads load and swap it
 * without a lock.
 */
#include "model/preferences/TLMModelPreferences.h"

#include <atomic>

namespace {

std::atomic<TLMModelPreferences *> installedPreferences{nullptr};

} // namespace

TLMModelPreferences *TLMModelPreferences::sharedPreferences()
{
    return installedPreferences.load();
}

void TLMModelPreferences::setSharedPreferences(TLMModelPreferences *preferences)
{
    installedPreferences.store(preferences);
}
