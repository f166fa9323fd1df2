// How the document window and its schedule deposit and debit sheets meet. The window makes the
// sheets through TLMMakeScheduleSheets and installs them as its TLMScheduleSheetServices; a sheet
// asks the window for the document, for attaching itself, for the items of its type pop-up, for
// running its questions and, once OK stored a schedule, for putting it into its account's list.
#pragma once

#include "entries/TLMEntrySheetServices.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

class QVAlert;
class QWidget;
class TLMAccountSchedule;
class TLMAccountsDocument;
class TLMScheduleSheetServices;
struct TLMScheduleEditState;
class ZARNWindow;

class TLMScheduleSheetWindowServices
{
public:
    virtual ~TLMScheduleSheetWindowServices() = default;
    virtual TLMAccountsDocument *scheduleSheetDocument() const = 0;
    // Shows the account view's Schedules tab, brings the window to the front and attaches the
    // sheet; and takes it off again.
    virtual void scheduleSheetBegin(ZARNWindow *sheet) = 0;
    virtual void scheduleSheetEnd(ZARNWindow *sheet) = 0;
    // The type pop-up's items for the schedule, "None" last.
    virtual QList<TLMEntryTypeMenuItem> scheduleSheetTypeMenuItems(const TLMAccountEntry &schedule) = 0;
    // OK stored `schedule`: it takes the place of `edited` in its account's list (or joins the list
    // when `edited` is null), and the table, buttons, accounts list and Categories menu follow.
    virtual void scheduleSheetDidStore(const std::shared_ptr<TLMAccountSchedule> &schedule,
                                       TLMAccountSchedule *edited) = 0;
    // Runs a question on the window and answers the index of the button pressed.
    virtual qint64 runScheduleSheetAlert(QVAlert &alert) = 0;
};

// Both sheets on `parent`, which owns them; the services and the window's edit state outlive them.
// The sheets edit that state's schedule.
std::shared_ptr<TLMScheduleSheetServices> TLMMakeScheduleSheets(TLMScheduleSheetWindowServices &window,
                                                                TLMScheduleEditState &state, QWidget *parent);
// The open sheets of `parent`, for the window's commands: the one of `kind`.
class TLMScheduleSheet;
TLMScheduleSheet *TLMScheduleSheetOfKind(QWidget *parent, TLMEntrySheetKind kind);
