// The schedule deposit and debit sheets as the window's TLMScheduleSheetServices: the sheet of the
// schedule's kind is filled and opened; the window's commands and the entry command that turns an
// entry into a schedule all come through here.
#include "schedules/TLMScheduleSheet.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "store/document/TLMAccountsDocument.h"

#include <QPointer>

namespace {

class TLMScheduleSheets : public TLMScheduleSheetServices
{
public:
    TLMScheduleSheets(TLMScheduleSheetWindowServices &window, TLMScheduleEditState &state, QWidget *parent)
        : deposit(new TLMScheduleSheet(TLMEntrySheetKind::deposit, window, state, parent)),
          debit(new TLMScheduleSheet(TLMEntrySheetKind::debit, window, state, parent))
    {
    }

    void openScheduleSheet(TLMEntrySheetKind kind, TLMScheduleEditState &state, TLMAccountsDocument &document,
                           const QString &agent) override
    {
        TLMScheduleSheet *sheet = kind == TLMEntrySheetKind::debit ? debit.data() : deposit.data();
        if (!sheet || !state.editSchedule) {
            // No sheet to fill: saving is given back and nothing was changed.
            state.editSchedule.reset();
            document.setCanSaveOrSync(true, agent);
            return;
        }
        sheet->Populate();
        sheet->Open();
    }

private:
    QPointer<TLMScheduleSheet> deposit;
    QPointer<TLMScheduleSheet> debit;
};

} // namespace

std::shared_ptr<TLMScheduleSheetServices> TLMMakeScheduleSheets(TLMScheduleSheetWindowServices &window,
                                                                TLMScheduleEditState &state, QWidget *parent)
{
    return std::make_shared<TLMScheduleSheets>(window, state, parent);
}

TLMScheduleSheet *TLMScheduleSheetOfKind(QWidget *parent, TLMEntrySheetKind kind)
{
    if (!parent)
        return nullptr;
    return parent->findChild<TLMScheduleSheet *>(kind == TLMEntrySheetKind::debit
                                                     ? QStringLiteral("schedule_DebitSheet")
                                                     : QStringLiteral("schedule_DepositSheet"));
}
