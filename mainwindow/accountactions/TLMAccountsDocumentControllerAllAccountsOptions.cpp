// The window's side of the All Accounts options sheet: it gives the sheet a working copy of the
// document's categories and currencies, holds saving off while the sheet is open, and at OK stores
// the working copy all or nothing. A save that fails leaves the document as it was and the sheet
// open with its working copy, and the errors are shown; Cancel takes back the identifiers new
// categories were given.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/preferences/TLMPreferences.h"
#include "reconcile/TLMReconcileServices.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/windows/ZARNWindow.h"

#include <QPointer>
#include <QPushButton>

#include <tuple>

namespace {

QString agent(const char *operation)
{
    return TLMLoggingLevel == 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

} // namespace

void TLMAccountsDocumentController::OptionsSheet_SetUp()
{
    allAccountsOptionsSheet_ = TLMAllAccountsOptionsSheetServices::makeAllAccountsOptionsSheet();
    // A sheet still open when the window goes is taken down with the window, its parent.
    connect(allAccountsOptionsSheet_->allAccountsOptionsSheet(), &QObject::destroyed, this,
            [this] { std::ignore = allAccountsOptionsSheet_.release(); });
    connect(allAccountsOptionsSheet_->allAccountsOptionsSheet_OK_Button(), &QPushButton::clicked, this,
            [this] { allAccountsOptionsSheet_OK(); });
    connect(allAccountsOptionsSheet_->allAccountsOptionsSheet_Cancel_Button(), &QPushButton::clicked, this,
            [this] { allAccountsOptionsSheet_Cancel(); });
}

void TLMAccountsDocumentController::allAccountsOptions_Edit()
{
    TLMAccountsDocument *document = accountsDocument();
    // The menu item again while the sheet is open must not drop what the user changed there.
    if (!document || !allAccountsOptionsSheet_ ||
        allAccountsOptionsSheet_->allAccountsOptionsSheet()->isVisible())
        return;
    document->setCanSaveOrSync(false, agent("allAccountsOptions_Edit"));
    allAccountsOptionsSheet_Populate();
    allAccountsOptionsSheet_Open();
}

void TLMAccountsDocumentController::allAccountsOptionsSheet_Populate()
{
    TLMAccountsDocument *document = accountsDocument();
    // The identifiers new categories take are handed out again after Cancel.
    document->ideeGenerator().saveCounter();
    const QPointer<TLMAccountsDocumentController> self(this);
    const QSizeF size = TLMPreferences::sharedPreferences()->allAccountsCategoriesSectionSize();
    allAccountsOptionsSheet_->allAccountsOptionsSheet_Populate(
        TLMAllAccountsOptionsWorkingCopy::fromDocument(*document),
        [self] {
            TLMAccountsDocument *owner = self ? self->accountsDocument() : nullptr;
            return owner ? owner->nextIdee() : QVUIIDNull();
        },
        size.toSize());
}

void TLMAccountsDocumentController::allAccountsOptionsSheet_Open()
{
    RememberFirstResponder();
    ZARNWindow *sheet = allAccountsOptionsSheet_->allAccountsOptionsSheet();
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && mainWindow)
        application->beginSheet(sheet, mainWindow);
    else
        sheet->show();
    sheet->activateWindow();
}

void TLMAccountsDocumentController::allAccountsOptionsSheet_Close()
{
    allAccountsOptionsSheet_->allAccountsOptionsSheet_Close();
    ZARNWindow *sheet = allAccountsOptionsSheet_->allAccountsOptionsSheet();
    if (ZARNApplication *application = ZARNApplication::sharedApplication();
        application && sheet->QVisSheet())
        application->endSheet(sheet);
    sheet->hide();
    RestoreFirstResponder();
}

void TLMAccountsDocumentController::allAccountsOptionsSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !allAccountsOptionsSheet_->selectedTabMayBeLeft())
        return;
    const bool saved = TLMAllAccountsOptionsSave(
        *document, allAccountsOptionsSheet_->editAllAccountsDictionary(), QVTimeIntervalSinceReferenceDate());
    if (!saved) {
        displayFailureErrors();
        return;
    }
    entryMenu_Categories_Menu_Populate();
    const QSize size = allAccountsOptionsSheet_->categoriesViewSize();
    TLMPreferences::sharedPreferences()->setAllAccountsCategoriesSectionSize(QSizeF(size));
    AccountsList_Redraw();
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    // The currencies may have changed: the statement field takes its currency's formatter again.
    if (reconcilePane_)
        reconcilePane_->Reconcile_SyncStatementBalance();
    allAccountsOptionsSheet_Close();
    if (currentAccount_)
        reloadRegisterAfterEntryChange(currentAccount_);
    if (allAccountsModeControl_ && allAccountsModeControl_->isVisible()) {
        if (allAccountsModeControl_->selectedSegmentTag() == 10)
            allAccounts_AccountBalance_Field_Update();
        else if (allAccountsModeControl_->selectedSegmentTag() == 11)
            allAccounts_AccountSummary_QuickSummary_Populate();
    }
    document->setCanSaveOrSync(true, agent("allAccountsOptionsSheet_OK"));
}

void TLMAccountsDocumentController::allAccountsOptionsSheet_Cancel()
{
    TLMAccountsDocument *document = accountsDocument();
    if (document)
        document->ideeGenerator().restoreCounter();
    allAccountsOptionsSheet_Close();
    if (document)
        document->setCanSaveOrSync(true, agent("allAccountsOptionsSheet_Cancel"));
}
