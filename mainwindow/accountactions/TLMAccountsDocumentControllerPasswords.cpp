// The window's side of passwords. A locked account asks for its password when it is chosen, in the
// account password sheet; a locked document shows its password sheet before anything of it, and
// Cancel there closes the window. Both can be locked again from the menus. While a sheet or the
// reset is up the document does not save, so that nothing of a locked document is written behind
// the user's back. Unlocked states live in memory only.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/ZARNWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The caller's name that goes with each switch of setCanSaveOrSync. The string is built only at
// logging level 2 and is empty at other levels.
QString agent(const char *operation)
{
    return TLMLoggingLevel == 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

QImage alertIcon()
{
    // If no image is found under this name, the default alert icon at 64 by 64 takes its place, so
    // the sheet still has a picture.
    return ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
        .value(0, QVAlert::defaultIcon({64, 64}).toImage());
}

} // namespace

QImage TLMAccountsDocumentController::lockedIcon(const QImage &icon)
{
    return TLMScaledImageInRect(icon, ZARNNSImageAdditions::imageNamed(QStringLiteral("lock")).value(0));
}

// Called once for a sheet, right after it is made; connecting it again would run the handlers
// twice for one click. The flag sends OK and Cancel to the account's or the document's methods,
// while Reset goes to one method that finds out for itself which sheet is up.
void TLMAccountsDocumentController::connectPasswordSheet(TLMPasswordSheetServices &sheet, bool account)
{
    connect(sheet.okButton(), &QPushButton::clicked, this, [this, account] {
        if (account)
            AccountAuthenticationSheet_OK();
        else
            authenticationSheet_OK();
    });
    connect(sheet.cancelButton(), &QPushButton::clicked, this, [this, account] {
        if (account)
            AccountAuthenticationSheet_Cancel();
        else
            authenticationSheet_Cancel();
    });
    connect(sheet.resetButton(), &QPushButton::clicked, this, [this] { resetPasswords_Button(); });
}

void TLMAccountsDocumentController::beginPasswordSheet(TLMPasswordSheetServices &sheet)
{
    sheet.setResetAvailable(TLMPasswordSheetServices::passwordResetAvailable());
    if (mainWindow) {
        mainWindow->show();
        mainWindow->raise();
    }
    // Has to come before the sheet takes the focus, or there would be only the password field to
    // remember. endPasswordSheet gives the focus back.
    RememberFirstResponder();
    ZARNWindow *window = sheet.sheet();
    // Without an application object or a main window to hang on, the sheet is shown as a window of
    // its own.
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && mainWindow)
        application->beginSheet(window, mainWindow);
    else
        window->show();
    window->activateWindow();
    sheet.passwordField()->setFocus();
}

void TLMAccountsDocumentController::endPasswordSheet(TLMPasswordSheetServices &sheet)
{
    ZARNWindow *window = sheet.sheet();
    // Ends any editing, and no typed password stays behind in the field.
    window->setFocus();
    sheet.passwordField()->clear();
    // Only a window that runs as a sheet is ended as one; a window shown on its own by
    // beginPasswordSheet just needs hiding.
    if (ZARNApplication *application = ZARNApplication::sharedApplication();
        application && window->QVisSheet())
        application->endSheet(window);
    window->hide();
    RestoreFirstResponder();
}

// The account password sheet.

void TLMAccountsDocumentController::Account_Authenticate(TLMAccount *account,
                                                         TLMAccount::SubAccount subAccount)
{
    TLMAccountsDocument *document = accountsDocument();
    // One unlock at a time: choosing another locked account meanwhile opens no second sheet.
    if (!account || !document || authenticatingAccount_)
        return;
    // This pointer is also the mark that an unlock is running, tested above. OK, Cancel and the
    // reset have to clear it, or no other locked account could ask for its password, and they have
    // to turn saving on again.
    authenticatingAccount_ = account;
    authenticatingSubAccount_ = subAccount;
    document->setCanSaveOrSync(false, agent("Account_Authenticate"));
    AccountAuthenticationSheet_Open();
}

void TLMAccountsDocumentController::AccountAuthenticationSheet_Open()
{
    if (!authenticatingAccount_)
        return;
    // The sheet is made at first need and then kept, so its buttons are connected once. Its text
    // and icon are set at each opening, as they belong to the account.
    if (!accountAuthenticationSheet_) {
        accountAuthenticationSheet_ = TLMPasswordSheetServices::makeAccountAuthenticationSheet();
        connectPasswordSheet(*accountAuthenticationSheet_, true);
    }
    const QImage icon =
        TLMAccountIconAdditions::imageWithIconData(authenticatingAccount_->highResolutionIcon());
    accountAuthenticationSheet_->populate(
        lockedIcon(icon.isNull() ? alertIcon() : icon),
        QStringLiteral("%1 \"%2\" %3")
            .arg(tr("The Account"), authenticatingAccount_->name(), tr("is protected by a password.")));
    beginPasswordSheet(*accountAuthenticationSheet_);
}

void TLMAccountsDocumentController::AccountAuthenticationSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = authenticatingAccount_;
    if (!accountAuthenticationSheet_ || !account || !document)
        return;
    // A wrong password leaves the sheet up, the account pending and saving off, so the user can
    // try again or cancel.
    if (!account->authenticate(accountAuthenticationSheet_->password())) {
        accountAuthenticationSheet_->refusePassword();
        return;
    }
    AccountAuthenticationSheet_Close();
    AccountsList_Redraw();
    // Cleared before the selection, so that it runs with no unlock pending; the local pointer
    // still names the account. Saving comes back last, after the account has been selected.
    authenticatingAccount_ = nullptr;
    selectAccount(account, authenticatingSubAccount_);
    document->setCanSaveOrSync(true, agent("AccountAuthenticationSheet_OK"));
}

void TLMAccountsDocumentController::AccountAuthenticationSheet_Cancel()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!accountAuthenticationSheet_ || !authenticatingAccount_ || !document)
        return;
    AccountAuthenticationSheet_Close();
    authenticatingAccount_ = nullptr;
    selectLastSelectedAccount();
    document->setCanSaveOrSync(true, agent("AccountAuthenticationSheet_Cancel"));
}

void TLMAccountsDocumentController::selectLastSelectedAccount()
{
    // The account shown before may itself be locked by now: then nothing is shown.
    if (lastSelectedAccount_ && !lastSelectedAccount_->authenticated())
        Account_Deselect();
    else
        selectAccount(lastSelectedAccount_, lastSelectedSubAccount_);
}

void TLMAccountsDocumentController::AccountAuthenticationSheet_Close()
{
    if (accountAuthenticationSheet_)
        endPasswordSheet(*accountAuthenticationSheet_);
}

void TLMAccountsDocumentController::Account_Lock()
{
    if (!currentAccount_)
        return;
    std::ignore = currentAccount_->authenticate(QString()); // a protected account locks; others stay open
    // This happens for an account without a password too: it stays open but is no longer shown.
    Account_Deselect();
}

// The document password sheet.

void TLMAccountsDocumentController::lock()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !mainWindow)
        return;
    // The preferences are saved while the account is still selected. The window is then emptied
    // before the document counts as locked, and the list is redrawn after that, so that it is
    // drawn for a locked document.
    savePreferences();
    Account_Deselect();
    document->setAuthenticated(false);
    AccountsList_Redraw();
    authentication_Begin();
}

void TLMAccountsDocumentController::authentication_Begin()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || closing)
        return;
    // Stays off through wrong passwords, until OK, Cancel or Reset ends the sheet and turns it on
    // again.
    document->setCanSaveOrSync(false, agent("authentication_Begin"));
    authenticationSheet_Open();
}

void TLMAccountsDocumentController::authenticationSheet_Open()
{
    if (!authenticationSheet_) {
        authenticationSheet_ = TLMPasswordSheetServices::makeAuthenticationSheet();
        connectPasswordSheet(*authenticationSheet_, false);
    }
    authenticationSheet_->populate(lockedIcon(alertIcon()), QString());
    beginPasswordSheet(*authenticationSheet_);
}

void TLMAccountsDocumentController::authenticationSheet_OK()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!authenticationSheet_ || !document)
        return;
    if (!document->authenticate(authenticationSheet_->password())) {
        authenticationSheet_->refusePassword();
        return;
    }
    authenticationSheet_Close();
    document->setCanSaveOrSync(true, agent("authenticationSheet_OK"));
    // The window fills once this click has been handled.
    const QPointer<TLMAccountsDocumentController> self(this);
    // The window may begin to close between the click and the timer, so closing is tested when the
    // timer fires; postLoad() would otherwise fill a window that is going away.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->closing)
            self->postLoad();
    });
}

void TLMAccountsDocumentController::authenticationSheet_Cancel()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!authenticationSheet_ || !document)
        return;
    authenticationSheet_Close();
    document->setCanSaveOrSync(true, agent("authenticationSheet_Cancel"));
    // The document closes with its window; the program goes on at the launch window, whatever
    // closing the last window would otherwise do.
    const QPointer<TLMAccountsDocumentController> self(this);
    // The timer hangs on the application and not on the controller, because the work goes on after
    // the controller's window has closed.
    QTimer::singleShot(0, qApp, [self] {
        if (!self || self->closing)
            return;
        // The last use of self: closing may destroy the controller, so the steps after it do
        // without it.
        self->closeDocumentAndWindow();
        cancelPendingAfterClose();
        if (TLMApplicationShellServices *shell = TLMApplicationShellServices::shared())
            shell->launchWindowOpen();
    });
}

void TLMAccountsDocumentController::authenticationSheet_Close()
{
    if (authenticationSheet_)
        endPasswordSheet(*authenticationSheet_);
}

// The reset of forgotten passwords.

void TLMAccountsDocumentController::resetPasswords_Button()
{
    TLMAccountsDocument *document = accountsDocument();
    // A sheet's pointer is null until it is first needed. The open sheet is ended and its hold on
    // saving released before the reset starts, which then turns saving off for itself.
    for (TLMPasswordSheetServices *sheet : {accountAuthenticationSheet_.get(), authenticationSheet_.get()})
        if (sheet && sheet->sheet()->isVisible()) {
            endPasswordSheet(*sheet);
            if (document)
                document->setCanSaveOrSync(true, agent("resetPasswords_Button"));
        }
    resetPasswords();
    // Cleared only now, because resetPasswords() reads it to tell a reset from an account's sheet
    // from one for the whole document.
    authenticatingAccount_ = nullptr;
}

void TLMAccountsDocumentController::resetPasswords()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    document->setCanSaveOrSync(false, agent("resetPasswords"));
    // Kept in a member because the response is checked against this same date twice: below, and
    // again in the overload that clears the passwords.
    passwordResetChallengeDate = QVNSDateAdditions::dateNumber(QVCurrentDate());
    const QString response =
        TLMPasswordSheetServices::runPasswordReset(document->documentID(), passwordResetChallengeDate);
    TLMAccount *account = authenticatingAccount_;
    const bool accepted = TLMPasswordSheetServices::passwordResetFits(response, document->documentID(),
                                                                      passwordResetChallengeDate);
    // The overload gives the response back only when the passwords have been cleared. A failed
    // write therefore takes the same path as a response that does not fit.
    if (accepted && resetPasswords(response) == response) {
        if (account) {
            AccountsList_Redraw();
            authenticatingAccount_ = nullptr;
            selectAccount(account, authenticatingSubAccount_);
        } else {
            postLoad();
        }
    } else if (account) {
        authenticatingAccount_ = nullptr;
        // For an account this ends like Cancel: the window returns to what it showed before.
        selectLastSelectedAccount();
    } else if (!document->authenticated()) {
        const QPointer<TLMAccountsDocumentController> self(this);
        // This fires after the method has turned saving on below, and authentication_Begin then
        // turns it off again for the new sheet.
        QTimer::singleShot(postLoadDelayMilliseconds, this, [self] {
            if (self)
                self->authentication_Begin();
        });
    }
    document->setCanSaveOrSync(true, agent("resetPasswords"));
}

// Tests the response itself and does not rely on the caller having done so. Returning it is the
// sign of success; an empty string means that nothing was changed.
QString TLMAccountsDocumentController::resetPasswords(const QString &response)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !TLMPasswordSheetServices::passwordResetFits(response, document->documentID(),
                                                                  passwordResetChallengeDate))
        return {};
    // Every password goes, or none: a failed write leaves the document and its accounts as they were.
    sqlite3 *database = document->database();
    const QByteArray documentPassword = document->password();
    QList<QByteArray> accountPasswords;
    // Kept by position. Nothing below changes the order of the accounts, so the same index finds
    // each account again if the write fails.
    for (const auto &account : document->accounts())
        accountPasswords << account->password();
    document->setPassword(QByteArray());
    for (const auto &account : document->accounts())
        account->setPassword(QByteArray());
    // The first record that cannot be written ends the run with false. The savepoint covers only
    // the database, so the passwords already cleared in memory are put back by hand below.
    const bool written = QVsqlite3RunInSavepoint(database, "resetPasswords", [&] {
        if (!document->general_Save(database))
            return false;
        for (const auto &account : document->accounts())
            if (!account->writeToSQLite3(database))
                return false;
        return true;
    });
    if (!written) {
        document->setPassword(documentPassword);
        for (qsizetype index = 0; index < document->accounts().size(); ++index)
            document->accounts()[index]->setPassword(accountPasswords.value(index));
        displayFailureErrors();
        return {};
    }
    // Comes only after the write has succeeded. With the document and its accounts open, the
    // caller can select the account or load the window without another password sheet.
    document->setAuthenticated(true);
    for (const auto &account : document->accounts())
        account->setAuthenticated(true);
    document->updateLastModifiedDate();
    return response;
}
