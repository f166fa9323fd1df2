// Account and document passwords through their sheets, typed into with QTest: the Security pane of
// the account sheet, the account password sheet a locked account opens, Lock Account, and the
// document password sheet a protected document opens with.

#include "AccountsWindowFixture.h"

#include "accounts/TLMAccountEditSheet.h"
#include "accounts/TLMPasswordResetController.h"
#include "accounts/TLMPasswordSheetServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "platform/QVUserDefaults.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMPasswordResetScheme.h"
#include "store/menus/TLMMenuValidation.h"
#include "widgets/buttons/QVSegmentedControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// "Secret" as SHA-1 of its UTF-8 bytes.
const char *const secretDigest = "f443ec248ba18f1fc446ad677c52a47626b37e4a";

// Works on an accounts window with one account and one entry, so that a register row count of 1 or
// 0 tells whether the account is shown or hidden. A password goes in through the account sheet's
// Security pane and is stored as a digest. Locking drops the account's authentication and the
// window's current account, and selecting the account again brings up the password sheet instead
// of the register. Saving is held back while that sheet is up and allowed again once it is
// answered or cancelled.
class TLMAccountPasswords : public AccountsWindowFixture
{
protected:
    TLMAccountsDocumentController *openChecking()
    {
        // The entry belongs to the account through the pair accountCreator and accountNumber, 0
        // and 10001, which has to match the account's creator and number.
        TLMAccountsDocumentController *window =
            open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
                 "INSERT INTO entries "
                 "(accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
                 "VALUES (0,10001,0,20001,20260105,-12.5,1,2147483647);");
        if (window)
            window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
        return window;
    }
    // The account sheet on the current account, at its Security pane, with both fields typed.
    TLMAccountEditSheetServices *typePasswords(TLMAccountsDocumentController *window, const QString &password,
                                               const QString &retyped)
    {
        // Needs a current account. The sheet stays open on return, so the caller decides between
        // OK and Cancel.
        window->account_Edit_Button();
        TLMAccountEditSheetServices *sheet = window->accountEditSheet();
        // The segment is set first and its signal is then emitted by hand, which stands for the
        // user's click and makes the sheet change its pane.
        sheet->accountEditSheet_ModeControl()->selectSegmentWithTag(TLMAccountEditSheetServices::securityTab);
        Q_EMIT sheet->accountEditSheet_ModeControl()->segmentSelected(
            TLMAccountEditSheetServices::securityTab);
        for (auto [field, text] :
             {std::pair{sheet->accountEditSheet_Security_Password_Field(), password},
              std::pair{sheet->accountEditSheet_Security_RetypePassword_Field(), retyped}}) {
            // Select all and Backspace clear whatever the field held, the placeholder included.
            // With an empty text no key follows, so the field is left empty, which is how a test
            // removes a password.
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        }
        return sheet;
    }
    bool lockAccountOffered(TLMAccountsDocumentController *window) const
    {
        // Asks the menu validation directly, with the state the window reports at this moment, so
        // no menu has to be opened.
        return TLMValidateMenuItem(TLMMenuKind::account, 60, QString(),
                                   window->menuValidationState(TLMMenuKind::account))
            .enabled;
    }
    // Clears the field before typing because a refused text stays in it. OK is left to the caller.
    static void typePassword(TLMPasswordSheetServices *sheet, const QString &password)
    {
        QLineEdit *field = sheet->passwordField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, password);
    }
};

TEST_F(TLMAccountPasswords, TheSecurityPaneSetsKeepsAndRemovesThePassword)
{
    TLMAccountsDocumentController *window = openChecking();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(lockAccountOffered(window)) << "no password, nothing to lock";

    // Texts that differ in letter case differ: the pane stays, and OK does nothing.
    TLMAccountEditSheetServices *sheet =
        typePasswords(window, QStringLiteral("Secret"), QStringLiteral("secret"));
    // "Secret" and "secret" differ in one letter's case, which is enough for the sheet to stay
    // open with its alert.
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_TRUE(sheet->accountEditSheet()->isVisible());
    EXPECT_EQ(sheet->accountEditSheet_Security_PasswordAlert_Field()->text(),
              "Account Password and Re-typed Password do not match!");
    Q_EMIT sheet->accountEditSheet_ModeControl()->segmentSelected(TLMAccountEditSheetServices::generalTab);
    EXPECT_EQ(sheet->accountEditSheet_ModeControl()->selectedSegmentTag(),
              TLMAccountEditSheetServices::securityTab)
        << "the pane is not left";
    QTest::mouseClick(sheet->accountEditSheet_Cancel_Button(), Qt::LeftButton);
    // Compared for difference only, since what the column holds before a password is set does not
    // matter here.
    EXPECT_NE(text("SELECT lower(hex(password)) FROM accounts"), secretDigest) << "nothing written";

    sheet = typePasswords(window, QStringLiteral("Secret"), QStringLiteral("Secret"));
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_FALSE(sheet->accountEditSheet()->isVisible());
    // SQLite's hex() writes capital letters, so the value is lowered to match the constant. The
    // check for the removed password below raises the expected text instead.
    EXPECT_EQ(text("SELECT lower(hex(password)) FROM accounts"), secretDigest);
    EXPECT_TRUE(lockAccountOffered(window));

    // Opened again, the fields show the placeholder, never the digest; left so, it keeps it.
    window->account_Edit_Button();
    // The sheet pointer from the earlier opening is used again, so this relies on the window
    // keeping one account sheet and filling it anew each time.
    EXPECT_EQ(sheet->accountEditSheet_Security_Password_Field()->text(), TLMAccount::passwordPlaceholder());
    EXPECT_EQ(sheet->accountEditSheet_Security_RetypePassword_Field()->text(),
              TLMAccount::passwordPlaceholder());
    // OK with the placeholder untouched must leave the column alone. Were the placeholder taken
    // for a new password, its digest would replace that of "Secret".
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    EXPECT_EQ(text("SELECT lower(hex(password)) FROM accounts"), secretDigest);

    // Both fields emptied: no password, and nothing to lock.
    sheet = typePasswords(window, QString(), QString());
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);
    // The expected value is computed with the account's own function for the empty text, so the
    // test does not fix what that value looks like.
    EXPECT_EQ(text("SELECT hex(password) FROM accounts"),
              QString::fromLatin1(TLMAccount::passwordDigest({}).toHex().toUpper()));
    EXPECT_FALSE(lockAccountOffered(window));
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(", ").toStdString();
}

TEST_F(TLMAccountPasswords, ALockedAccountOpensOnlyWithItsPassword)
{
    TLMAccountsDocumentController *window = openChecking();
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    TLMAccountEditSheetServices *sheet =
        typePasswords(window, QStringLiteral("Secret"), QStringLiteral("Secret"));
    QTest::mouseClick(sheet->accountEditSheet_OK_Button(), Qt::LeftButton);

    // Locking empties the window at once: no account is current and the register has no rows,
    // though the account object itself stays valid and is used again below.
    window->account_Lock_MenuItem();
    EXPECT_FALSE(checking->authenticated());
    EXPECT_EQ(window->currentAccount(), nullptr);
    EXPECT_EQ(window->entryOutlineViewController()->rowCount(), 0);

    // Selecting a locked account does not make it current. It puts up the sheet, and
    // currentAccount stays null until the right password is accepted.
    window->selectAccount(checking, std::monostate());
    TLMPasswordSheetServices *passwordSheet = window->accountAuthenticationSheet();
    ASSERT_NE(passwordSheet, nullptr);
    EXPECT_TRUE(passwordSheet->sheet()->isVisible());
    EXPECT_EQ(passwordSheet->titleField()->text(), "The Account \"Checking\" is protected by a password.");
    EXPECT_FALSE(document->canSaveOrSync()) << "nothing is saved while the sheet is up";
    EXPECT_EQ(passwordSheet->iconView()->pixmap().size(), QSize(64, 64));

    typePassword(passwordSheet, QStringLiteral("secret"));
    QTest::mouseClick(passwordSheet->okButton(), Qt::LeftButton);
    EXPECT_TRUE(passwordSheet->sheet()->isVisible());
    // Read directly after the click, while the shake is still running.
    EXPECT_TRUE(passwordSheet->sheet()->isShaking());
    EXPECT_EQ(passwordSheet->alertField()->text(), "The entered password is incorrect.");
    EXPECT_EQ(passwordSheet->passwordField()->text(), "secret") << "the text stays as typed";
    EXPECT_EQ(window->currentAccount(), nullptr);
    // Typing again takes the refusal away.
    QTest::keyClick(passwordSheet->passwordField(), Qt::Key_Backspace);
    EXPECT_TRUE(passwordSheet->alertField()->text().isEmpty());

    typePassword(passwordSheet, QStringLiteral("Secret"));
    QTest::mouseClick(passwordSheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(passwordSheet->sheet()->isVisible());
    // The account asked for first becomes current by itself; the test does not select it a second
    // time.
    EXPECT_EQ(window->currentAccount(), checking);
    EXPECT_EQ(window->entryOutlineViewController()->rowCount(), 1) << "the register shows";
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_TRUE(passwordSheet->passwordField()->text().isEmpty()) << "no password stays in the field";
}

TEST_F(TLMAccountPasswords, CancelGoesBackToTheAccountShownBefore)
{
    // Checking is stored with the digest of "Secret" and so opens locked. Savings has NULL and can
    // be shown without a sheet.
    TLMAccountsDocumentController *window = open(
        "INSERT INTO accounts (name,creator,number,version,password) VALUES "
        "('Checking',0,10001,28,x'f443ec248ba18f1fc446ad677c52a47626b37e4a'),('Savings',0,10002,28,NULL);");
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    TLMAccount *savings = account(QStringLiteral("Savings"));
    EXPECT_FALSE(checking->authenticated()) << "an account with a password opens locked";
    // Savings is shown first so that Cancel has an account to go back to.
    window->selectAccount(savings, std::monostate());
    window->selectAccount(checking, std::monostate());
    TLMPasswordSheetServices *passwordSheet = window->accountAuthenticationSheet();
    ASSERT_NE(passwordSheet, nullptr);
    // While one sheet is up, another locked account opens no second one.
    window->selectAccount(checking, std::monostate());
    // The account being asked about is remembered apart from the current one. It is still Checking
    // after the second selection, and null again after Cancel.
    EXPECT_EQ(window->authenticatingAccount(), checking);

    QTest::mouseClick(passwordSheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(passwordSheet->sheet()->isVisible());
    EXPECT_EQ(window->currentAccount(), savings);
    EXPECT_EQ(window->authenticatingAccount(), nullptr);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountPasswords, ADocumentWithoutAPasswordLocksAndTheEmptyTextOpensIt)
{
    TLMAccountsDocumentController *window = openChecking();
    ASSERT_NE(window, nullptr);
    window->file_Menu(TLMAccountsDocumentController::lockTag);
    EXPECT_FALSE(document->authenticated());
    TLMPasswordSheetServices *sheet = window->authenticationSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->sheet()->isVisible());
    // OK is pressed with nothing typed, so it is the empty text that is accepted.
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->sheet()->isVisible());
    EXPECT_TRUE(document->authenticated());
    EXPECT_TRUE(document->canSaveOrSync());
}

// For documents that are already protected when they are read. It derives from the account
// password tests to reuse their typing helper, and builds its own package because the password
// must be in the file before the document opens it.
class TLMDocumentPassword : public TLMAccountPasswords
{
protected:
    // A package whose document password is "abc", read and given its window.
    TLMAccountsDocumentController *openLocked()
    {
        const QString package = folder.filePath(QStringLiteral("Home.tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // Written straight into the package's database while no document of this call exists yet,
        // so that reading it finds the account and the password.
        execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")),
                   "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
                   "UPDATE general SET password = x'a9993e364706816aba3e25717850c26c9cd0d89d';");
        document = std::make_unique<TLMAccountsDocument>();
        // Set before reading, and placed in the test's folder beside the package.
        document->setWorkingDatabasePath(folder.filePath(QStringLiteral("Home.working.db")));
        QVDocumentStatus status;
        EXPECT_TRUE(document->readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status));
        document->makeWindowControllers();
        auto *window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        // The sheet does not have to be up when makeWindowControllers returns, so it is waited for
        // up to two seconds. A null window fails the wait and is still returned, for the caller to
        // assert on.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return window && window->authenticationSheet() &&
                       window->authenticationSheet()->sheet()->isVisible();
            },
            2000));
        return window;
    }
};

TEST_F(TLMDocumentPassword, ADocumentWithAPasswordOpensWithItsSheetAndTheRightTextFillsTheWindow)
{
    TLMAccountsDocumentController *window = openLocked();
    ASSERT_NE(window, nullptr);
    TLMPasswordSheetServices *sheet = window->authenticationSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(document->openingState(), TLMAccountsDocument::openingStateOpen) << "nothing shows yet";
    EXPECT_FALSE(document->canSaveOrSync());

    // "ABC" has the right letters in the wrong case, so the refusal shows that case counts here
    // too.
    typePassword(sheet, QStringLiteral("ABC"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->sheet()->isVisible());
    EXPECT_EQ(sheet->alertField()->text(), "The entered password is incorrect.");
    EXPECT_EQ(sheet->passwordField()->selectedText(), "ABC") << "the wrong text is selected";

    typePassword(sheet, QStringLiteral("abc"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->sheet()->isVisible());
    // The sheet closes before the document has finished opening, so the open state is waited for
    // before an account is selected.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return document->openingState() == TLMAccountsDocument::openingStateOpen; }, 2000));
    EXPECT_TRUE(document->canSaveOrSync());
    // Gives the window a current account, without which the null expected after locking would
    // prove nothing.
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());

    // Lock Document hides it again, and the sheet comes back.
    window->file_Menu(TLMAccountsDocumentController::lockTag);
    EXPECT_FALSE(document->authenticated());
    EXPECT_EQ(window->currentAccount(), nullptr);
    EXPECT_TRUE(sheet->sheet()->isVisible());
    // A locked document cannot be locked again, so the menu item is off until the password is
    // given.
    EXPECT_FALSE(window->validateFileMenuItem(TLMAccountsDocumentController::lockTag));
    typePassword(sheet, QStringLiteral("abc"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_TRUE(document->authenticated());
}

TEST_F(TLMDocumentPassword, CancelClosesTheWindowAndShowsTheLaunchWindow)
{
    bool launchWindowShown = false;
    // Replaces the opening of the launch window with a flag. The lambda holds a reference to a
    // local variable, so it must not run after the test has returned.
    controller.hooks().launchWindowOpen = [&] { launchWindowShown = true; };
    TLMAccountsDocumentController *window = openLocked();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->authenticationSheet()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return launchWindowShown; }, 2000));
    EXPECT_TRUE(window->isClosing());
}

TEST_F(TLMDocumentPassword, AFittingResponseRemovesEveryPasswordAndWithoutAKeyNoResetIsOffered)
{
    // The setting lives in the user defaults, outside the document, and could remain from a run
    // that stopped early. It is removed before the sheet is made.
    QVUserDefaults::removeObject(QStringLiteral("passwordResetKey"));
    TLMAccountsDocumentController *window = openLocked();
    ASSERT_NE(window, nullptr);
    // isVisibleTo asks whether the button is hidden within its sheet, whatever the state of the
    // sheet on screen.
    EXPECT_FALSE(
        window->authenticationSheet()->resetButton()->isVisibleTo(window->authenticationSheet()->sheet()));
    QTest::mouseClick(window->authenticationSheet()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isClosing(); }, 2000));
    // The first document is released before openLocked writes a package at the same path again.
    document.reset();

    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // Stored as hex text, and before the document opens, because the sheet offers the reset when
    // there is a key.
    QVUserDefaults::setObject(QStringLiteral("passwordResetKey"), QString::fromLatin1(key.toHex()));
    window = openLocked();
    ASSERT_NE(window, nullptr);
    execute("UPDATE accounts SET password = x'f443ec248ba18f1fc446ad677c52a47626b37e4a'");
    // The document has already read its accounts, so the password is set in the database and in
    // the loaded account alike. The reset then has both to clear.
    account(QStringLiteral("Checking"))->setPassword(TLMAccount::passwordDigest(QStringLiteral("Secret")));
    TLMPasswordSheetServices *sheet = window->authenticationSheet();
    EXPECT_TRUE(sheet->resetButton()->isVisibleTo(sheet->sheet()));

    // Computed here from the document's ID and the current date, and compared below with the text
    // the reset window shows.
    const QString challenge = TLMPasswordResetScheme::challenge(
        document->documentID(), QVNSDateAdditions::dateNumber(QVCurrentDate()));
    const QString response = TLMPasswordResetScheme::response(challenge, key);
    TLMPasswordResetController *reset = TLMPasswordResetController::sharedPasswordResetController();
    QStringList seen;
    QString link;
    // The click on the reset button does not return until the reset window is done, so the steps
    // inside that window are scheduled beforehand and run from its event loop. This is also why
    // they may refer to the test's local variables.
    QTimer::singleShot(50, [&] {
        seen << reset->challengeField()->text();
        link = reset->emailLink();
        // Another document's response does not fit: the window shakes and stays.
        reset->responseField()->setText(
            TLMPasswordResetScheme::response(challenge + QStringLiteral("0"), key));
        reset->OKButton();
        seen << (reset->isVisible() ? QStringLiteral("stayed") : QStringLiteral("left"));
        // The right response is accepted in capitals and with blanks and a line break around it,
        // as pasted text may have. The mark is read before OK is pressed, so it follows the text
        // alone.
        reset->responseField()->setText(QStringLiteral("  ") + response.toUpper() + QStringLiteral(" \n"));
        seen << (reset->statusIconImageView()->pixmap().isNull() ? QStringLiteral("no mark")
                                                                 : QStringLiteral("mark"));
        QTest::mouseClick(reset->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(sheet->resetButton(), Qt::LeftButton);
    EXPECT_EQ(seen, QStringList({challenge, "stayed", "mark"}));
    // The mail to support names the program and carries the challenge.
    EXPECT_TRUE(link.startsWith(QStringLiteral("mailto:" TALLOMIR_SUPPORT_EMAIL "?subject=")))
        << link.toStdString();
    EXPECT_TRUE(link.contains(QStringLiteral("%20Password%20Reset&body=") + challenge)) << link.toStdString();
    EXPECT_TRUE(challenge.startsWith(QStringLiteral("1-1-") + document->documentID() + QStringLiteral("-")));
    EXPECT_FALSE(sheet->sheet()->isVisible());
    const QString none = QString::fromLatin1(TLMAccount::passwordDigest(QString()).toHex().toUpper());
    EXPECT_EQ(text("SELECT hex(password) FROM general"), none);
    // group_concat would join several passwords with commas. The package has one account, so the
    // result is a single value equal to the document's.
    EXPECT_EQ(text("SELECT group_concat(hex(password)) FROM accounts"), none);
    EXPECT_TRUE(document->authenticated());
    EXPECT_TRUE(account(QStringLiteral("Checking"))->authenticated());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return document->openingState() == TLMAccountsDocument::openingStateOpen; }, 2000));
    EXPECT_TRUE(document->canSaveOrSync());
    QVUserDefaults::removeObject(QStringLiteral("passwordResetKey"));
}

TEST_F(TLMDocumentPassword, CancelInTheResetWindowGoesBackToWhereTheResetBegan)
{
    // Any key makes the reset button appear, and no response is computed in this test, so its
    // value does not matter.
    QVUserDefaults::setObject(QStringLiteral("passwordResetKey"), QStringLiteral("00112233"));
    // Has to be called before the click on the reset button, since that click waits for the reset
    // window to end. If the window is not running after 50 ms, nothing is pressed.
    const auto cancelReset = [] {
        QTimer::singleShot(50, [] {
            TLMPasswordResetController *reset = TLMPasswordResetController::sharedPasswordResetController();
            if (reset->isRunning())
                QTest::mouseClick(reset->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                                  Qt::LeftButton);
        });
    };
    // From the document's sheet: the sheet comes back, and nothing is unlocked.
    TLMAccountsDocumentController *window = openLocked();
    ASSERT_NE(window, nullptr);
    TLMPasswordSheetServices *sheet = window->authenticationSheet();
    cancelReset();
    QTest::mouseClick(sheet->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->sheet()->isVisible(); }, 2000));
    EXPECT_FALSE(document->authenticated());
    // The document is unlocked in the ordinary way, because the second half needs its window open
    // with an account in it.
    typePassword(sheet, QStringLiteral("abc"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return document->openingState() == TLMAccountsDocument::openingStateOpen; }, 2000));

    // From an account's sheet: the account shown before is shown again.
    execute("UPDATE accounts SET password = x'f443ec248ba18f1fc446ad677c52a47626b37e4a'");
    TLMAccount *checking = account(QStringLiteral("Checking"));
    checking->setPassword(TLMAccount::passwordDigest(QStringLiteral("Secret")));
    // Selected while still authenticated, then locked, then selected again; it is the second
    // selection that puts up the account's sheet.
    window->selectAccount(checking, std::monostate());
    window->account_Lock_MenuItem();
    window->selectAccount(checking, std::monostate());
    ASSERT_TRUE(window->accountAuthenticationSheet()->sheet()->isVisible());
    cancelReset();
    QTest::mouseClick(window->accountAuthenticationSheet()->resetButton(), Qt::LeftButton);
    // Unlike the document's sheet, the account's sheet does not come back after the cancelled
    // reset. The account stays locked and the window no longer asks for its password.
    EXPECT_FALSE(window->accountAuthenticationSheet()->sheet()->isVisible());
    EXPECT_FALSE(checking->authenticated());
    EXPECT_EQ(window->authenticatingAccount(), nullptr);
    EXPECT_TRUE(document->canSaveOrSync()) << "every hold on saving is given back";
    QVUserDefaults::removeObject(QStringLiteral("passwordResetKey"));
}

} // namespace
