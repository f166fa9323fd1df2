// The Help menu: its five items and their addresses, the diagnostic block that Alt adds and takes
// away, the logging mode, the custom-sheets switch and its refusal while a sheet is up, the window
// background colour, the log-collection alert and the crash report the crash item shows.

#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVLogCollection.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "platform/QVUserDefaults.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/QVSingleServingColorQuestionAndAnswerPanel.h"
#include "widgets/windows/ZARNWindow.h"
#include "widgets/windows/ZARNWindowBackground.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Triggers the Help menu's real items and checks what would have left the program: addresses
// opened, prompts asked, programs started and defaults stored. Recorders stand at these exits. The
// opener and the prompter install themselves for as long as they live, and the fixture swaps two
// static functions of the controller and puts them back. The fixture tests open the menu through
// openHelpMenu(), because the controller decides on the diagnostic block when the menu is updated;
// a test that adds the block takes it away again at its end. Items that open a panel or an alert
// are answered by timers set before the trigger.
class RecordingOpener : public QVURLOpener
{
public:
    RecordingOpener() { QVURLOpener::setShared(this); }
    ~RecordingOpener() override { QVURLOpener::setShared(nullptr); }
    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// Installed for the whole process while it lives. The destructor sets null and not the prompter
// before it, so two of them must not overlap.
class ScriptedPrompter : public QVPrompter
{
public:
    ScriptedPrompter() { QVSetPrompter(this); }
    ~ScriptedPrompter() override { QVSetPrompter(nullptr); }
    // Answers 0 at once without showing anything, so a test does not stop at a dialog that nobody
    // would close.
    qint64 prompt(const QVPrompt &prompt) override
    {
        asked.append(prompt);
        return 0;
    }
    QList<QVPrompt> asked;
};

// Holds or releases Alt for the Help menu, and puts the real query back afterwards.
class HelpMenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both functions are static and shared by all controllers, so the originals are kept here
        // for TearDown().
        savedModifiers = ZARNController::keyboardModifiers;
        savedStarter = ZARNController::startProgram;
        // Reads the member at the time of the call, so openHelpMenu() can change the keys without
        // installing a new function.
        ZARNController::keyboardModifiers = [this] { return modifiers; };
        ZARNController::startProgram = [this](const QString &program) {
            started.append(program);
            // Reports success, so the controller goes on as if the program had started.
            return true;
        };
    }
    void TearDown() override
    {
        // The replacements point into this fixture object and would dangle if they stayed
        // installed after it is gone.
        ZARNController::keyboardModifiers = savedModifiers;
        ZARNController::startProgram = savedStarter;
    }
    // Opens the Help menu as the menu bar does, with or without Alt.
    QMenu *openHelpMenu(bool alt)
    {
        // Set before the update below, because that is when the controller asks for the keys.
        modifiers = alt ? Qt::AltModifier : Qt::NoModifier;
        QMenu *menu = controller.mainMenu().helpMenu();
        controller.menuNeedsUpdate(menu);
        return menu;
    }
    // Separators appear as "-", so comparing the list checks their number and place along with the
    // titles.
    QStringList titles(const QMenu *menu) const
    {
        QStringList shown;
        for (const QAction *item : menu->actions())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return shown;
    }
    // Matches the full title exactly and gives the first hit, or null if the item is not in the
    // menu now. The action still belongs to the menu.
    QAction *item(const QMenu *menu, const QString &title) const
    {
        for (QAction *candidate : menu->actions())
            if (candidate->text() == title)
                return candidate;
        return nullptr;
    }

    // Built with the fixture object, before SetUp() runs, so its constructor still sees the
    // original static functions.
    ZARNController controller;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QStringList started;
    std::function<Qt::KeyboardModifiers()> savedModifiers;
    std::function<bool(const QString &)> savedStarter;
};

const QStringList ordinaryItems = {"Tallomir Help", "Tallomir Forum", "Video Tutorials", "Email Support...",
                                   "What's New"};
// Begins with a separator, which therefore belongs to the block and must go away together with it.
const QStringList diagnosticBlock = {"-",
                                     "Go to Tallomir 2 Folder",
                                     "Go to System Logs Folder",
                                     "Go to Crash Reports Folder",
                                     "Collect Recent Log Messages",
                                     "Logging Mode",
                                     "-",
                                     "Set Window Background Color...",
                                     "Use Custom Sheets",
                                     "Use Custom Pop-up Button Type-Selection Delay",
                                     "Reset Account Preferences"};

} // namespace

TEST_F(HelpMenuFixture, AltAddsTheDiagnosticBlockOnceAndItsReleaseTakesItAway)
{
    QMenu *menu = controller.mainMenu().helpMenu();
    EXPECT_EQ(menu->objectName(), "helpMenu");
    EXPECT_EQ(titles(openHelpMenu(false)), ordinaryItems);
    EXPECT_EQ(titles(openHelpMenu(true)), ordinaryItems + diagnosticBlock);
    // Kept as pointers: the comparison below passes only if the same actions return, not new ones
    // with equal titles.
    const QList<QAction *> block = controller.diagnosticMenuItems();
    EXPECT_EQ(titles(openHelpMenu(true)), ordinaryItems + diagnosticBlock) << "a refresh adds nothing";
    EXPECT_EQ(titles(openHelpMenu(false)), ordinaryItems);
    EXPECT_EQ(titles(openHelpMenu(true)), ordinaryItems + diagnosticBlock);
    EXPECT_EQ(controller.diagnosticMenuItems(), block) << "the block is made once";
    // Runs parallel to diagnosticBlock. The zeros at 0 and 6 stand for the separators, which the
    // loop skips. Tag 9 appears twice, for the log collection and for the logging mode, so a tag
    // alone does not tell these two items apart.
    const QList<int> tags = {0, 6, 7, 8, 9, 9, 0, 12, 13, 14, 11};
    for (qsizetype i = 0; i < block.size(); ++i)
        if (!block.at(i)->isSeparator())
            EXPECT_EQ(ZARNMainMenu::tagOf(block.at(i)), tags.at(i)) << block.at(i)->text().toStdString();
    openHelpMenu(false);
}

TEST_F(HelpMenuFixture, OrdinaryItemsOpenTheBuildsAddressesAndWhatsNew)
{
    RecordingOpener opener;
    int whatsNew = 0;
    // What's New goes through this hook and not through the opener, so the end of the test expects
    // one call and no address.
    controller.hooks().showWhatsNew = [&] { ++whatsNew; };
    QMenu *menu = openHelpMenu(false);
    const struct
    {
        const char *title;
        QString address;
    } cases[] = {
        {"Tallomir Help", TALLOMIR_SUPPORT_URL},
        {"Tallomir Forum", TALLOMIR_FORUM_URL},
        {"Video Tutorials", TALLOMIR_VIDEOS_URL},
        {"Email Support...", "mailto:" TALLOMIR_SUPPORT_EMAIL},
    };
    for (const auto &c : cases) {
        // Cleared for each item, so a size of 1 means that this trigger opened exactly one
        // address.
        opener.opened.clear();
        item(menu, c.title)->trigger();
        ASSERT_EQ(opener.opened.size(), 1) << c.title;
        EXPECT_EQ(opener.opened.first(), QUrl(c.address)) << c.title;
    }
    opener.opened.clear();
    item(menu, "What's New")->trigger();
    EXPECT_EQ(whatsNew, 1);
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(HelpMenuFixture, LoggingModeChecksTheStoredModeAndStoresTheChosenOne)
{
    // The mode is kept in the real user defaults, so the old value is read first and put back at
    // the end.
    const qint64 saved = QVUserDefaults::integerForKey("loggingMode");
    // Stored before the menu opens, as the check marks are expected to follow the stored value: 0
    // is None, 1 is Some and 2 is All.
    QVUserDefaults::setInteger("loggingMode", 1);
    QMenu *help = openHelpMenu(true);
    QMenu *logging = item(help, "Logging Mode")->menu();
    ASSERT_TRUE(logging);
    // Collects every checked mode, so a mark left on the old mode fails the comparison too.
    const auto checked = [&] {
        QStringList on;
        for (const QAction *mode : logging->actions())
            if (mode->isChecked())
                on << mode->text();
        return on;
    };
    EXPECT_EQ(checked(), QStringList{"Some"});
    item(logging, "All")->trigger();
    EXPECT_EQ(QVUserDefaults::integerForKey("loggingMode"), 2);
    EXPECT_EQ(checked(), QStringList{"All"});
    // A checkable action on its own would switch off when triggered a second time, so the mark has
    // to be kept on purpose.
    item(logging, "All")->trigger();
    EXPECT_EQ(checked(), QStringList{"All"}) << "choosing the checked mode again keeps it checked";
    item(logging, "None")->trigger();
    EXPECT_EQ(QVUserDefaults::integerForKey("loggingMode"), 0);
    EXPECT_EQ(checked(), QStringList{"None"});
    QVUserDefaults::setInteger("loggingMode", saved);
    openHelpMenu(false);
}

TEST_F(HelpMenuFixture, CustomSheetsAreRefusedWhileAnySheetIsOpen)
{
    ScriptedPrompter prompter;
    QVUserDefaults::setBool("useCustomSheets", false);
    ZARNWindow window;
    // A child of the window, which deletes it, so it needs no cleaning up here.
    auto *sheet = new ZARNWindow(&window);
    window.QVsetAttachedSheet(sheet);
    QAction *sheets = item(openHelpMenu(true), "Use Custom Sheets");
    ASSERT_TRUE(sheets);
    EXPECT_FALSE(sheets->isChecked());
    // Triggering a checkable item flips its mark by itself. A refusal must leave the stored
    // setting alone and also put the mark back, which the checks below cover separately.
    sheets->trigger();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().statement, "No sheets can be open when this setting is changed.");
    EXPECT_EQ(prompter.asked.first().message, "Close all open sheets and change this setting again.");
    EXPECT_FALSE(QVUserDefaults::boolForKey("useCustomSheets"));
    EXPECT_FALSE(sheets->isChecked());

    // Once the sheet is detached, the same action works without the menu being opened again.
    window.QVsetAttachedSheet(nullptr);
    sheets->trigger();
    EXPECT_TRUE(QVUserDefaults::boolForKey("useCustomSheets"));
    EXPECT_TRUE(sheets->isChecked());
    sheets->trigger();
    EXPECT_FALSE(QVUserDefaults::boolForKey("useCustomSheets"));
    // Still the one prompt from the refusal: switching on and off without a sheet asks nothing.
    EXPECT_EQ(prompter.asked.size(), 1);
    openHelpMenu(false);
}

TEST_F(HelpMenuFixture, BackgroundColorIsStoredOrRemovedAndOpenWindowsRepaint)
{
    // Starts without a stored colour, so that the red tile seen later can only come from the
    // panel.
    QVUserDefaults::removeObject("windowBackgroundColor");
    ZARNWindow window;
    window.setBackgroundMode(ZARNWindowBackground::ThreePartTile);
    window.resize(200, 120);
    window.show();
    // In this mode the window's background is a textured brush in its palette, so the test reads
    // that image and needs no screenshot.
    const auto shown = [&] { return window.palette().brush(QPalette::Window).textureImage(); };
    QAction *color = item(openHelpMenu(true), "Set Window Background Color...");
    ASSERT_TRUE(color);
    auto *panel =
        QVSingleServingColorQuestionAndAnswerPanel::sharedSingleServingColorQuestionAndAnswerPanel();
    QString label;
    // Set before the trigger, because trigger() returns only once the panel is closed. The timer
    // fires inside the panel's own event loop, where the label can be read and the answer given.
    QTimer::singleShot(20, panel, [&] {
        label = panel->valueLabelField()->text();
        panel->setInitialValue(QColor(Qt::red));
        panel->button(panel->okButton());
    });
    color->trigger();
    EXPECT_EQ(label, "Window Background Color:");
    // Red, green, blue and alpha with five decimals each, so plain red is stored as 1, 0, 0, 1.
    EXPECT_EQ(QVUserDefaults::objectForKey("windowBackgroundColor").toString(),
              "1.00000,0.00000,0.00000,1.00000");
    const QImage red = shown();
    ASSERT_FALSE(red.isNull());
    // Taken at the left edge, halfway down. The bounds are loose because the colour tints a shaded
    // tile and does not fill it evenly: clearly red, with green well below.
    const QColor middle = red.pixelColor(0, red.height() / 2);
    EXPECT_GT(middle.red(), 200) << "the open window repaints";
    EXPECT_LT(middle.green(), 160);

    // The button for no value must remove the key, not store a default colour, and the open window
    // has to change again.
    QTimer::singleShot(20, panel, [&] { panel->button(panel->noValueButton()); });
    color->trigger();
    EXPECT_FALSE(QVUserDefaults::objectForKey("windowBackgroundColor").isValid());
    EXPECT_NE(shown(), red);
    openHelpMenu(false);
}

TEST_F(HelpMenuFixture, LogCollectionCopiesTheCommandAndStaysOpenUntilOK)
{
    // Emptied first, so text found later must come from the alert's button.
    QApplication::clipboard()->clear();
    QAction *collect = item(openHelpMenu(true), "Collect Recent Log Messages");
    ASSERT_TRUE(collect);
    bool openAfterCopy = false;
    QString statement, shownText;
    // The alert blocks trigger(), so this timer answers it from within. Button 1 copies the
    // command; the inner timer looks 50 ms later whether the alert is still there and then presses
    // button 0, OK, which lets trigger() return. The locals held by reference are valid for all of
    // this, since the test is still waiting in trigger().
    QTimer::singleShot(20, &controller, [&] {
        auto *alert = controller.findChild<QVAlert *>("collectLogMessagesAlert");
        ASSERT_TRUE(alert);
        statement = alert->statement();
        shownText = alert->messageView()->toPlainText();
        alert->button(alert->buttonAtIndex(1));
        // The alert pointer is a local of the outer callback, which has ended by the time this
        // runs, so it is copied.
        QTimer::singleShot(50, &controller, [&, alert] {
            openAfterCopy = alert->window()->isVisible();
            alert->button(alert->buttonAtIndex(0));
        });
    });
    collect->trigger();
    EXPECT_EQ(statement, "To gather your recent log messages");
    EXPECT_TRUE(shownText.contains("a file named Quorvex.log.gzip in it")) << shownText.toStdString();
    // A visible tag would mean that the steps were set as plain text.
    EXPECT_FALSE(shownText.contains("<b>")) << "the steps show as rich text";
    EXPECT_TRUE(openAfterCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QVLogCollectionCommand());
    // Recorded by the fixture's replacement, so no terminal opens during the test.
    EXPECT_EQ(started, QStringList{"x-terminal-emulator"});
    EXPECT_FALSE(controller.findChild<QVAlert *>("collectLogMessagesAlert")) << "OK closed it";
    openHelpMenu(false);
}

TEST(ZARNControllerHelpMenu, CrashReportItemIsTheLastOfTheFirstRun)
{
    const QString prefix = ZARNController::crashReportPrefix;
    const struct
    {
        const char *name;
        QStringList names;
        QString item;
    } cases[] = {
        {"no report", {"core.other.1", "core.zsh.2"}, "/crash"},
        {"empty folder", {}, "/crash"},
        {"one report among others",
         {"core.zsh.1", "core.tallomir.5", "core.other.1"},
         "/crash/core.tallomir.5"},
        {"the last of a run", {"core.tallomir.1", "core.tallomir.2", "core.zsh.1"}, "/crash/core.tallomir.2"},
        {"a lone report at the end", {"core.a", "core.tallomir.9"}, "/crash/core.tallomir.9"},
        {"a run reaching the end", {"core.a", "core.tallomir.1", "core.tallomir.2"}, "/crash"},
    };
    // Works on a list of names in the given order, without reading a folder. In "the last of a
    // run", core.tallomir.1 and core.tallomir.2 stand together until core.zsh.1 ends the run, so
    // the second is chosen. A lone report in last place is chosen as well, but a run of two that
    // reaches the end of the list gives the folder itself, just as a list without any report does.
    for (const auto &c : cases)
        EXPECT_EQ(ZARNController::crashReportItem("/crash", c.names, prefix), c.item) << c.name;
}
