// What the window asks of the schedule deposit and debit sheets when an entry becomes a new
// schedule. The sheets live elsewhere; until they are installed the window hands the schedule to
// the least form, which opens nothing and gives saving back at once.
#pragma once

#include "entries/TLMEntrySheetServices.h"

#include <QString>

#include <cstdint>
#include <memory>

class TLMAccountSchedule;
class TLMAccountsDocument;

// The schedule a schedule sheet edits: a new one is held here until the sheet's OK stores it;
// `editedSchedule` is the stored schedule being changed (none for a new one).
struct TLMScheduleEditState
{
    std::shared_ptr<TLMAccountSchedule> editSchedule;
    TLMAccountSchedule *editedSchedule = nullptr;
    int32_t editSplitLineItemIndex = -1;
    // The field that takes the keyboard: for a change, the identifier of the table column clicked
    // (none: the preference for changes); "date" for the start date; none for a new schedule (the
    // preference for new entries).
    QString editIdentifier;
    bool editIsChange = false;
};

class TLMScheduleSheetServices
{
public:
    virtual ~TLMScheduleSheetServices() = default;
    // Fills the sheet of `kind` from the state's schedule, focuses the field the preferences name
    // and opens it. The window raised the document's save-permission counter with `agent`; the
    // sheet's OK or Cancel lowers it again.
    virtual void openScheduleSheet(TLMEntrySheetKind kind, TLMScheduleEditState &state,
                                   TLMAccountsDocument &document, const QString &agent) = 0;
};

// No sheet to open: saving is given back at once and the schedule is dropped.
class TLMNoScheduleSheets : public TLMScheduleSheetServices
{
public:
    void openScheduleSheet(TLMEntrySheetKind kind, TLMScheduleEditState &state, TLMAccountsDocument &document,
                           const QString &agent) override;
};
