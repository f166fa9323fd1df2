// The Preferences window, driven through its controls while it runs modally: Cancel that leaves
// everything as it was, OK that stores and tells afterwards, the password pane and its document,
// and the values that come back as they went in.

#include "app/ZARNPreferencesSheet.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesFile.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"
#include "widgets/buttons/QVColorWell.h"
#include "widgets/text/QVSecureTextField.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/windows/ZARNTabView.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace {

// Reads the password column back through SQL's hex(), which gives uppercase digits, so a test can
// compare what reached the database with what the document holds in memory. With no row to step
// to, the result stays a null string.
QString hexPassword(sqlite3 *database)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT hex(password) FROM general", -1, &statement, nullptr);
    QString hex;
    // The text pointer belongs to the statement and is gone after sqlite3_finalize, so it is
    // copied into the QString first.
    if (sqlite3_step(statement) == SQLITE_ROW)
        hex = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return hex;
}

// Holds one sheet for a whole test, built in SetUp over the fixture's own preferences and
// temporary folder. The sheet reaches the fixture through two callbacks that read `open` and
// `preferencesPath` when they are called, so a test may open a document or redirect the file after
// SetUp. Tests act on the window inside whileOpen and check the outcome once it returns, when the
// window is closed.
class PreferencesSheet : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    TLMPreferences preferences;
    // Initialised from `folder`, so it has to stay declared after it.
    QString preferencesPath = folder.filePath(QStringLiteral("Preferences"));
    std::unique_ptr<TLMAccountsDocument> document;
    // Plain pointers into what `document` owns; empty until openDocument is called, which is how a
    // test runs with no document.
    QList<TLMAccountsDocument *> open;
    // Declared after the preferences and the document, so it is destroyed before them and does not
    // outlive the objects it was given.
    std::unique_ptr<ZARNPreferencesSheet> sheet;
    QList<QString> posted;
    // Gains one entry for each did-change notification: whether the sheet was still on screen at
    // that moment.
    QList<bool> visibleWhenChanged;
    QVNotificationCenter::Token token = 0;

    void SetUp() override
    {
        ZARNPreferencesSheet::Services services;
        services.orderedDocuments = [this] { return open; };
        // Saves to whatever path the fixture holds at the time of the call. The reason is filled
        // in only on failure, and a null pointer for it is accepted.
        services.savePreferences = [this](QString *reason) {
            QVError error;
            const bool saved = TLMPreferencesFile::save(preferences, &error, preferencesPath);
            if (!saved && reason)
                *reason = error.localizedDescription();
            return saved;
        };
        sheet = std::make_unique<ZARNPreferencesSheet>(preferences, std::move(services));
        token = QVNotificationCenter::defaultCenter().addObserver(
            QString(), nullptr, [this](const QVNotification &n) {
                // This one observer hears several notifications, so the prefix keeps others out of
                // `posted`, whose content and order are compared as a whole.
                if (!n.name.startsWith(QLatin1String("TLMPreferences")))
                    return;
                posted.append(n.name);
                // Visibility has to be sampled while the notification is being delivered; after
                // whileOpen returns the window is closed in every case and the order could no
                // longer be told.
                if (n.name == TLMPreferencesDidChangeNotification)
                    visibleWhenChanged.append(sheet->isVisible());
            });
    }
    // The handler captures the fixture, so it is removed here, before the members it uses are
    // destroyed.
    void TearDown() override { QVNotificationCenter::defaultCenter().removeObserver(token); }

    // A document open on a new package, unlocked, with `password` set when not null.
    TLMAccountsDocument &openDocument(const QString &password = QString())
    {
        // The path is the same at every call, so a test that opens documents in a loop drops the
        // document and removes the package between rounds.
        const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
        document = std::make_unique<TLMAccountsDocument>();
        document->setFileURL(QUrl::fromLocalFile(package));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        EXPECT_NE(document->database(), nullptr);
        // The test is for null, not empty: an empty but non-null password would still be digested
        // and saved. Saving matters because some tests read the digest from the database and not
        // from the document.
        if (!password.isNull()) {
            document->setPassword(TLMAccount::passwordDigest(password));
            EXPECT_TRUE(document->general_Save());
        }
        // The Security segment is enabled only for an unlocked document; the test of a locked one
        // sets this back to false.
        document->setAuthenticated(true);
        open = {document.get()};
        return *document;
    }

    // Looks a control up by object name and by type, so a control of another class under the same
    // name is not found. A miss is reported with the name and gives null.
    template <typename T> T *control(const char *name) const
    {
        T *found = sheet->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Segment buttons are named after their tags: tag 2 looks for "segment2".
    QToolButton *segment(int tag) const
    {
        return control<QToolButton>(qPrintable(QStringLiteral("segment%1").arg(tag)));
    }
    // On the button's left end, where a check box has its box.
    void click(QAbstractButton *button) const
    {
        // The click lands 8 pixels in, or in the middle of a button narrower than 16: a width of
        // 100 gives x = 8, a width of 10 gives x = 5.
        QTest::mouseClick(button, Qt::LeftButton, {},
                          QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    void clickOK() const { click(control<QPushButton>("preferencesSheet_OK_Button")); }
    void clickCancel() const { click(control<QPushButton>("preferencesSheet_Cancel_Button")); }
    // Replaces the field's content through key events, as a user would. Selecting everything first
    // makes the typed text take the place of the old. An empty text would send no key at all, so
    // Backspace deletes the selection instead.
    void type(QLineEdit *field, const QString &text) const
    {
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }

    // Opens the window and runs `steps` while it is up; a window the steps leave open is cancelled.
    void whileOpen(const std::function<void()> &steps)
    {
        // PreferencesSheet_Open does not return until the window closes, so the steps must be
        // queued before it is called. The zero timer fires once the modal event loop runs, when
        // the window is already up.
        QTimer::singleShot(0, sheet.get(), [this, steps] {
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_TRUE(sheet->isModal());
            steps();
            // A window left open would keep the call below from returning and hang the run. This
            // also covers an ASSERT failing inside the steps, which leaves only the steps' own
            // function and comes back here.
            if (sheet->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                sheet->PreferencesSheet_Cancel();
            }
        });
        sheet->PreferencesSheet_Open();
        EXPECT_FALSE(sheet->isVisible());
    }
};

// Runs the same edits through three ways of cancelling and then through OK, on the same sheet, so
// a change leaking from one opening would show up in the next comparison.
TEST_F(PreferencesSheet, CancelLeavesFileAndValuesAndOKStoresThemAfterClosing)
{
    TLMAccountsDocument &accounts = openDocument();
    // As at launch: the preferences come from their file.
    ASSERT_TRUE(TLMPreferencesFile::save(preferences, nullptr, preferencesPath));
    ASSERT_EQ(TLMPreferencesFile::load(preferences, {preferencesPath}), preferencesPath);
    // Saved a second time so that `before` holds the bytes written from loaded values; the save
    // after the cancelled rounds is compared with exactly these.
    ASSERT_TRUE(TLMPreferencesFile::save(preferences, nullptr, preferencesPath));
    const QByteArray before = readTestFile(preferencesPath);
    const QVariantMap values = preferences.asDictionary();
    const auto changeColourAndSize = [this, &accounts] {
        EXPECT_FALSE(accounts.canSaveOrSync()) << "documents wait while the window is up";
        control<QVColorWell>("preferencesSheet_DebitsColor_Well")->setColor(QColor(0, 128, 0));
        control<QComboBox>("preferencesSheet_EntryFontSize_Box")->setCurrentText(QStringLiteral("18"));
    };

    // The Cancel button, the Escape key and closing the window must all end the same way.
    const std::function<void()> cancels[] = {[this] { clickCancel(); },
                                             [this] { QTest::keyClick(sheet.get(), Qt::Key_Escape); },
                                             [this] { sheet->close(); }};
    for (const auto &cancel : cancels) {
        whileOpen([&] {
            changeColourAndSize();
            cancel();
        });
        EXPECT_EQ(readTestFile(preferencesPath), before);
        EXPECT_EQ(preferences.asDictionary(), values);
        EXPECT_TRUE(accounts.canSaveOrSync());
        EXPECT_FALSE(posted.contains(TLMPreferencesDidChangeNotification));
    }
    // What Cancel put back writes the same file again.
    const QString again = folder.filePath(QStringLiteral("Again"));
    // Equal dictionaries do not prove equal files, so the restored values are written to a second
    // path and compared byte for byte.
    ASSERT_TRUE(TLMPreferencesFile::save(preferences, nullptr, again));
    EXPECT_EQ(readTestFile(again), before);

    // Drops the open and close notifications of the three cancelled rounds, leaving only those of
    // the OK round for the ordered comparison below.
    posted.clear();
    whileOpen([&] {
        changeColourAndSize();
        clickOK();
    });
    const QVariantMap written = QVPropertyListFromData(readTestFile(preferencesPath)).toMap();
    EXPECT_EQ(written.value(QStringLiteral("entryFontSize")).toInt(), 18);
    // Colours are stored as red, green, blue and alpha fractions with five decimals: green 128
    // becomes 128 / 255 = 0.50196, and the opaque alpha 1.00000.
    EXPECT_EQ(written.value(QStringLiteral("debitsColor")).toString(), "0.00000,0.50196,0.00000,1.00000");
    EXPECT_EQ(posted, QList<QString>({TLMPreferencesWindowWillOpenNotification,
                                      TLMPreferencesWindowDidCloseNotification,
                                      TLMPreferencesDidChangeNotification}));
    // This list is not cleared between rounds, so a single false says that four openings announced
    // one change, and did so with the window already gone.
    EXPECT_EQ(visibleWhenChanged, QList<bool>{false});
    EXPECT_TRUE(accounts.canSaveOrSync());
}

// While the two fields differ, OK is disabled and the other panes are refused, which leaves Cancel
// as the way out; the document's digest must be untouched afterwards.
TEST_F(PreferencesSheet, MismatchedPasswordsHoldTheWindowOnSecurity)
{
    openDocument();
    const QByteArray before = document->password();
    whileOpen([this] {
        click(segment(ZARNPreferencesSheet::securityTag));
        ASSERT_EQ(sheet->selectedTab(), ZARNPreferencesSheet::securityTag);
        type(sheet->preferencesSheet_Password_Password_Field(), QStringLiteral("abc"));
        type(sheet->preferencesSheet_Password_ConfirmPassword_Field(), QStringLiteral("abd"));
        EXPECT_EQ(sheet->preferencesSheet_Password_Alert_Field()->text(),
                  "Password and Retyped Password Do Not Match!");
        EXPECT_FALSE(sheet->preferencesSheet_OK_Button()->isEnabled());
        // The click is turned down: both the segmented control and the tab view must still show
        // Security, since a control that had moved on alone would disagree with the pane.
        click(segment(ZARNPreferencesSheet::dateTag));
        EXPECT_EQ(sheet->preferencesSheet_ModeControl()->selectedSegmentTag(),
                  ZARNPreferencesSheet::securityTag);
        EXPECT_EQ(sheet->selectedTab(), ZARNPreferencesSheet::securityTag);
        // Return cannot reach a disabled OK.
        QTest::keyClick(sheet->preferencesSheet_Password_ConfirmPassword_Field(), Qt::Key_Return);
        EXPECT_TRUE(sheet->isVisible());
        clickCancel();
    });
    EXPECT_EQ(document->password(), before);
}

// Takes each case through a fresh package and confirms with Return, then compares the digest
// twice, in the document and in its database, because either could be updated without the other.
TEST_F(PreferencesSheet, ThePasswordFieldsSetKeepAndClearTheDocumentsDigest)
{
    // Clearing the fields is expected to store the digest function's own result for a null string.
    const QByteArray none = TLMAccount::passwordDigest(QString());
    const struct
    {
        const char *name;
        const char *stored;
        const char *typed; // null: the fields are left as they are
        // The "changed" case spells its digest out in bytes, so that expectation does not depend
        // on passwordDigest, which the other rows use.
        QByteArray expected;
    } cases[] = {
        {"kept", "secret", nullptr, TLMAccount::passwordDigest(QStringLiteral("secret"))},
        {"cleared", "secret", "", none},
        {"changed", "secret", "abc", QByteArray::fromHex("A98DD75BD4EA27CA8DCDFD604F907E06161E6CFE")},
        {"set", nullptr, "abc", TLMAccount::passwordDigest(QStringLiteral("abc"))},
    };
    for (const auto &c : cases) {
        // A null `stored` becomes a null QString, so openDocument sets no password and the fields
        // must start empty.
        TLMAccountsDocument &accounts = openDocument(c.stored ? QString::fromUtf8(c.stored) : QString());
        whileOpen([&] {
            QVSecureTextField *password = sheet->preferencesSheet_Password_Password_Field();
            QVSecureTextField *confirmation = sheet->preferencesSheet_Password_ConfirmPassword_Field();
            const QString shown = c.stored ? TLMAccount::passwordPlaceholder() : QString();
            EXPECT_EQ(password->text(), shown) << c.name;
            EXPECT_EQ(confirmation->text(), shown) << c.name;
            // A stored password is shown as eight bullets whatever its length; "secret" has six
            // letters. Leaving them in place keeps the digest, as the "kept" case shows, so the
            // placeholder is not taken for a new password.
            EXPECT_EQ(shown.isEmpty() ? 0 : shown.count(QChar(0x2022)), c.stored ? 8 : 0);
            click(segment(ZARNPreferencesSheet::securityTag));
            if (c.typed) {
                type(password, QString::fromUtf8(c.typed));
                type(confirmation, QString::fromUtf8(c.typed));
            }
            // Return in the retype field acts as OK. If it did not, whileOpen would report the
            // window as left open.
            QTest::keyClick(confirmation, Qt::Key_Return);
        });
        EXPECT_EQ(accounts.password(), c.expected) << c.name;
        // toHex gives lowercase digits while SQL's hex() gives uppercase, hence toUpper.
        EXPECT_EQ(hexPassword(accounts.database()), QString::fromLatin1(c.expected.toHex().toUpper()))
            << c.name;
        // The document goes first, then the package it was using, which frees the path for the
        // next case.
        document.reset();
        QDir(folder.filePath(QStringLiteral("Accounts.tlaccounts"))).removeRecursively();
    }
}

TEST_F(PreferencesSheet, TheKeyboardAloneSetsAPassword)
{
    TLMAccountsDocument &accounts = openDocument();
    whileOpen([this] {
        // Keys are sent to the application's focus widget, so the sheet has to be the active
        // window before the first one.
        QApplication::setActiveWindow(sheet.get());
        // Looks the focus up again at every press, because Right and Tab move it.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        // Three steps lead from General past Date and Entry to Security. The last is possible
        // because the open document is unlocked.
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Right);
        EXPECT_EQ(sheet->selectedTab(), ZARNPreferencesSheet::securityTag);
        // One Tab leaves the segments for the password field, and the next reaches the retype
        // field.
        press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        press(Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        press(Qt::Key_Return);
    });
    EXPECT_EQ(hexPassword(accounts.database()), "A98DD75BD4EA27CA8DCDFD604F907E06161E6CFE");
}

// With the segment disabled the click must leave General selected. The fields are then emptied
// directly, which on an unlocked document would clear the password, and OK must still keep the
// digest.
TEST_F(PreferencesSheet, ALockedDocumentsPasswordCannotBeReached)
{
    TLMAccountsDocument &accounts = openDocument(QStringLiteral("secret"));
    accounts.setAuthenticated(false);
    whileOpen([this] {
        EXPECT_FALSE(segment(ZARNPreferencesSheet::securityTag)->isEnabled());
        click(segment(ZARNPreferencesSheet::securityTag));
        EXPECT_EQ(sheet->selectedTab(), ZARNPreferencesSheet::generalTag);
        // Even fields emptied behind the user's back clear nothing.
        sheet->preferencesSheet_Password_Password_Field()->clear();
        sheet->preferencesSheet_Password_ConfirmPassword_Field()->clear();
        clickOK();
    });
    EXPECT_EQ(accounts.password(), TLMAccount::passwordDigest(QStringLiteral("secret")));
}

// When the save fails, the document must go back to the old digest and the error must be displayed
// exactly once.
TEST_F(PreferencesSheet, APasswordThatDoesNotReachTheDatabaseIsNotKept)
{
    TLMAccountsDocument &accounts = openDocument(QStringLiteral("secret"));
    int shown = 0;
    // Counts the displays that carry an actual error, then empties the controller so that the same
    // errors are not counted again.
    QVErrorController::setDisplayHandler([&shown](QVErrorController &errors, QObject *) {
        shown += errors.hasActualErrors();
        errors.removeAllErrors();
    });
    // With query_only on, writes on this connection fail while reads still work, so the document
    // stays usable and only the saving of the password breaks.
    ASSERT_EQ(sqlite3_exec(accounts.database(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    whileOpen([this] {
        click(segment(ZARNPreferencesSheet::securityTag));
        type(sheet->preferencesSheet_Password_Password_Field(), QStringLiteral("abc"));
        type(sheet->preferencesSheet_Password_ConfirmPassword_Field(), QStringLiteral("abc"));
        clickOK();
    });
    // The handler captures the local counter by reference, so it is taken off before the test
    // ends.
    QVErrorController::setDisplayHandler(nullptr);
    EXPECT_EQ(accounts.password(), TLMAccount::passwordDigest(QStringLiteral("secret")));
    EXPECT_EQ(shown, 1);
}

TEST_F(PreferencesSheet, APreferencesFileThatCannotBeWrittenIsSaidAndTheValuesStay)
{
    // A file where the preferences file's folder should be.
    writeTestFile(folder.filePath(QStringLiteral("Blocked")), "file");
    // Takes effect although the sheet was built in SetUp, because the save callback reads this
    // member when OK calls it.
    preferencesPath = folder.filePath(QStringLiteral("Blocked/Preferences"));
    TestPrompter prompter;
    whileOpen([this] {
        control<QComboBox>("preferencesSheet_EntryFontSize_Box")->setCurrentText(QStringLiteral("16"));
        clickOK();
    });
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement, "Your preferences could not be saved.");
    // The new size stays in memory even though the file could not be written.
    EXPECT_EQ(preferences.entryFontSize(), 16);
}

// OK must not overwrite a value merely because no control matches it: date format 3 checks neither
// Short nor Long and is still 3 afterwards. The unknown font behaves differently: the box falls
// back to the user's system family, and OK stores that.
TEST_F(PreferencesSheet, ValuesTheControlsCannotShowAreKept)
{
    preferences.setDateFormat(3);
    preferences.setEntryFont(QStringLiteral("No Such Family Anywhere"));
    preferences.setSpeakEntriesStyle(2);
    // QFontInfo gives the family really in use, which can differ from the name the system font was
    // requested by.
    const QString userFamily = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    whileOpen([&] {
        EXPECT_FALSE(control<QRadioButton>("preferencesSheet_DateFormat_Short_Button")->isChecked());
        EXPECT_FALSE(control<QRadioButton>("preferencesSheet_DateFormat_Long_Button")->isChecked());
        EXPECT_EQ(control<QComboBox>("preferencesSheet_EntryFont_Button")->currentText(), userFamily);
        EXPECT_TRUE(control<QRadioButton>("preferencesSheet_SpeakEntriesStyle_Short")->isChecked());
        clickOK();
    });
    EXPECT_EQ(preferences.dateFormat(), 3);
    EXPECT_EQ(preferences.entryFont(), userFamily);
    EXPECT_EQ(preferences.speakEntriesStyle(), 2);
}

TEST_F(PreferencesSheet, TheSpeakBoxSelectsTheFirstStyleAndOffStoresNone)
{
    const struct
    {
        int stored;
        // From 0 the click turns the box on and the first style, 1, is stored; from 2 the click
        // turns it off and 0 is stored.
        int expected;
    } cases[] = {{0, 1}, {2, 0}};
    for (const auto &c : cases) {
        preferences.setSpeakEntriesStyle(c.stored);
        whileOpen([this] {
            // The box lies on the Entry pane, which has to be showing before a mouse click can
            // reach it.
            click(segment(ZARNPreferencesSheet::entryTag));
            auto *speak = control<QCheckBox>("preferencesSheet_SpeakEntriesStyle_Button");
            click(speak);
            EXPECT_EQ(control<QLineEdit>("preferencesSheet_PauseBetweenSpokenEntries_Field")->isEnabled(),
                      speak->isChecked());
            if (speak->isChecked())
                EXPECT_TRUE(control<QRadioButton>("preferencesSheet_SpeakEntriesStyle_Whole")->isChecked());
            clickOK();
        });
        EXPECT_EQ(preferences.speakEntriesStyle(), c.expected) << c.stored;
    }
}

TEST_F(PreferencesSheet, FontSizesAndDefaultFontAndAMenuItemWithItsKey)
{
    whileOpen([this] {
        // The arrow keys choose the segments, as far as the last enabled one.
        QApplication::setActiveWindow(sheet.get());
        EXPECT_TRUE(segment(ZARNPreferencesSheet::generalTag)->hasFocus());
        // No document is open, so Security is disabled and the third Right stays on 2.
        for (const int expected : {1, 2, 2}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            EXPECT_EQ(sheet->selectedTab(), expected);
        }
        auto *sizes = control<QComboBox>("preferencesSheet_AccountsFontSize_Box");
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered << sizes->itemText(i);
        EXPECT_EQ(offered, QStringList({"10", "11", "12", "13", "14", "15", "16", "18", "20"}));
        auto *fonts = control<QComboBox>("preferencesSheet_EntryFont_Button");
        EXPECT_EQ(fonts->currentIndex(), 0);
        EXPECT_EQ(fonts->itemText(0), "Default");
        EXPECT_FALSE(control<QPushButton>("preferencesSheet_International_Button")->isVisibleTo(sheet.get()));
        EXPECT_FALSE(segment(ZARNPreferencesSheet::securityTag)->isEnabled()) << "no document is open";
        clickOK();
    });
    // The first item reads "Default", but what is stored is this fixed name and not the label or a
    // real family.
    EXPECT_EQ(preferences.entryFont(), "quorvex-default");
    EXPECT_TRUE(control<QComboBox>("preferencesSheet_EntryFont_Button")->count() == 0)
        << "emptied on closing";

    ZARNMainMenu menus;
    const QAction *item = ZARNMainMenu::itemWithTag(menus.tallomirMenu(), ZARNMainMenu::preferencesTag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8("Preferences\u2026"));
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
}

} // namespace

// The first opening records each pane's size, and the two later ones must find the same, so a size
// carried over from the pane shown before would be caught.
TEST_F(PreferencesSheet, EachPaneGivesTheWindowItsOwnSizeAtEveryOpening)
{
    // Without an unlocked document the Security segment is disabled and the fourth pane could not
    // be visited.
    openDocument();
    const int tags[] = {ZARNPreferencesSheet::generalTag, ZARNPreferencesSheet::dateTag,
                        ZARNPreferencesSheet::entryTag, ZARNPreferencesSheet::securityTag};
    QMap<int, QSize> sizes;
    // Every pane, in turn, over three openings; each opening ends on another pane.
    for (int opening = 0; opening < 3; ++opening)
        whileOpen([&] {
            for (const int tag : tags) {
                // Clicks only when another pane is showing, so the pane selected on opening is
                // also measured just as the window came up.
                if (tag != sheet->selectedTab())
                    click(segment(tag));
                ASSERT_EQ(sheet->selectedTab(), tag);
                if (!sizes.contains(tag))
                    sizes.insert(tag, sheet->size());
                EXPECT_EQ(sheet->size(), sizes.value(tag)) << "pane " << tag << ", opening " << opening;
                // The pane is shown whole, inside the window (at 86 points high the retype field
                // was cut off).
                const char *const panes[] = {"preferencesSheet_General_View", "preferencesSheet_Date_View",
                                             "preferencesSheet_Entry_View", "preferencesSheet_Security_View"};
                // The names are indexed by tag, so their order must follow the tag values.
                const QWidget *pane = control<QWidget>(panes[tag]);
                // Brings the pane's top-left corner into the window's coordinates, as its own
                // position is relative to its parent.
                const QRect shown(pane->mapTo(sheet.get(), QPoint()), pane->size());
                EXPECT_TRUE(sheet->rect().contains(shown)) << "pane " << tag << ", opening " << opening;
            }
            clickCancel();
        });
}
