// The two steps each kind of import runs after its file is read: its options window, modal, and
// then the preview of what the reader read. The options controllers of QIF, OFX and text differ in
// their windows alone.
#pragma once

#include <functional>

class QObject;
class TLMAccount;
class TLMAccountsDocument;
class TLMImport;
class ZARNWindow;

// The preview a run shows; the tests put in their own.
using TLMImportPreviewRunner = std::function<int(TLMImport &, TLMAccountsDocument &, TLMAccount &)>;

// The next step after the window's OK, the stop otherwise. `running` is true while the window is
// up; `shownHook`, when there is one, is called each time the window has come up.
int TLMRunImportOptionsWindow(ZARNWindow &window, bool &running, QObject &context,
                              const std::function<void()> &shownHook);

// The preview's answer (2: back to the options); `runner` stands in for the preview when given.
int TLMRunImportPreview(TLMImport &reader, TLMAccountsDocument &document, TLMAccount &account,
                        const TLMImportPreviewRunner &runner);
