// The preview's debit and deposit sheets: made on first use over the preview window, filled from
// the entry, split line and field that Change chose, and the list redrawn after OK.
#include "importpreview/TLMImportEntrySheet.h"

#include "foundation/dates/QVClock.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "importpreview/TLMImportPreviewController.h"
#include "interchange/TLMImportEntry.h"
#include "widgets/windows/ZARNWindow.h"

namespace {

// Makes the debit and deposit sheets and passes the controller's calls on to them. Each accessor
// builds its sheet on the first call and keeps it in a member, so later calls reach the same sheet
// with the same callbacks. The populate methods hand over editing and editSplitLine, which have to
// be set beforehand. After a store the entry's modified date is set, the list redrawn and the
// total updated; after a respelling the list is only redrawn.
TLMImportEntrySheet *makeSheet(TLMImportEntrySheet::Kind kind, TLMImportPreview &preview, ZARNWindow *window,
                               const std::function<void(TLMImportEntry &)> &done)
{
    auto *sheet = new TLMImportEntrySheet(kind, preview, window);
    sheet->setDidStore(done);
    return sheet;
}

} // namespace

// Dereferences state when it makes the sheet, so state must be set before the first call. The
// callbacks reach list through the controller at the time they run.
TLMImportEntrySheet *TLMImportPreviewController::debitSheet()
{
    if (!debitEntrySheet) {
        debitEntrySheet =
            makeSheet(TLMImportEntrySheet::Kind::debit, *state, window, [this](TLMImportEntry &entry) {
                entry.setModifiedDates(QVTimeIntervalSinceReferenceDate());
                list->redraw();
                ImportTotal_Field_Update();
            });
        debitEntrySheet->setDidRespell([this] { list->redraw(); });
    }
    return debitEntrySheet;
}

// The callbacks repeat those of the debit sheet, so a change to what follows a store belongs in
// both.
TLMImportEntrySheet *TLMImportPreviewController::depositSheet()
{
    if (!depositEntrySheet) {
        depositEntrySheet =
            makeSheet(TLMImportEntrySheet::Kind::deposit, *state, window, [this](TLMImportEntry &entry) {
                entry.setModifiedDates(QVTimeIntervalSinceReferenceDate());
                list->redraw();
                ImportTotal_Field_Update();
            });
        depositEntrySheet->setDidRespell([this] { list->redraw(); });
    }
    return depositEntrySheet;
}

// The accessor makes the sheet if need be, so this can be the first call on it.
void TLMImportPreviewController::DebitSheet_Populate()
{
    debitSheet()->Populate(editing, editSplitLine);
}

void TLMImportPreviewController::DepositSheet_Populate()
{
    depositSheet()->Populate(editing, editSplitLine);
}

void TLMImportPreviewController::DebitSheet_Open()
{
    debitSheet()->Open();
}

void TLMImportPreviewController::DepositSheet_Open()
{
    depositSheet()->Open();
}

// Both kinds of sheet call their first tab the main tab; the debit and deposit names exist only on
// the controller.
void TLMImportPreviewController::DebitSheet_DebitTab_Enter()
{
    debitSheet()->MainTab_Enter();
}

void TLMImportPreviewController::DebitSheet_SplitTab_Enter()
{
    debitSheet()->SplitTab_Enter();
}

void TLMImportPreviewController::DebitSheet_NotesTab_Enter()
{
    debitSheet()->NotesTab_Enter();
}

void TLMImportPreviewController::DepositSheet_DepositTab_Enter()
{
    depositSheet()->MainTab_Enter();
}

void TLMImportPreviewController::DepositSheet_SplitTab_Enter()
{
    depositSheet()->SplitTab_Enter();
}

void TLMImportPreviewController::DepositSheet_NotesTab_Enter()
{
    depositSheet()->NotesTab_Enter();
}
