// What the shell asks of check printing.
#pragma once

#include <QList>

#include <functional>
#include <memory>

class QObject;
class TLMAccountEntry;

// Makes the check template store, once; true when its templates could not be loaded, the reasons
// then being in the calling thread's error scope for the launch to show.
bool TLMCheckTemplatesUnavailable();

// Prints checks for `entries` (all of one account, in date order): in the chooser's list mode, or
// with exactly these entries ticked when `explicitly`. Errors and questions show over `window`;
// `entriesChanged` runs whenever entries were stored, so that the registers show them.
void TLMPrintChecks(const QList<std::shared_ptr<TLMAccountEntry>> &entries, bool explicitly, QObject *window,
                    std::function<void()> entriesChanged);
