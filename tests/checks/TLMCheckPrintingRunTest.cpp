// A print of checks from the chooser to the stored numbers, with the chooser, the panel and the
// try-again window scripted: what each answer stores, the checks offered again, a write that fails
// leaving everything as it was, and the save hold back where it started on every path.

#include "CheckChooserFixture.h"

#include "checks/TLMCheckChooserController.h"
#include "checks/TLMCheckPrintingAccessoryViewController.h"
#include "checks/TLMCheckPrintingController.h"
#include "checks/TLMCheckPrintingTryAgainController.h"
#include "checks/TLMCheckTemplateStore.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "support/TestEventLoop.h"
#include "support/TestPrompter.h"
#include "widgets/windows/QVAlert.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using Controller = TLMCheckPrintingController;

// Drives the shared controller with each window replaced by a function. A run goes from
// printThree() to the chooser runner, then the print runner, then the prompter's question, and to
// the try-again runner if that is the answer. The members below hold the scripted answers and
// record what each stage saw.
class CheckPrintingRun : public CheckChooserFixture
{
protected:
    QTemporaryDir folder;
    std::unique_ptr<TLMCheckTemplateStore> store;
    // Built on a plain pointer to the store, so it is declared after the store and destroyed
    // before it.
    std::unique_ptr<TLMCheckPrintingAccessoryViewController> accessory;
    TestPrompter prompter;
    // What each chooser run offered, ticked, and numbered.
    QList<QList<std::pair<QString, int64_t>>> offered;
    // Counts the panels of a test, which is also how tryAgain() tells the first run from the
    // second.
    int panels = 0;
    Controller::PrintResult panelAnswer = Controller::PrintResult::printed;
    // Used up from the front, one for each try-again window. No value stands for a window closed
    // without an answer, and so does an empty list.
    QList<std::optional<int64_t>> tryAgainAnswers;
    QStringList before;
    TLMAccountEntryList entriesBefore;

    void SetUp() override
    {
        CheckChooserFixture::SetUp();
        TLMCheckTemplateStore::Environment environment;
        environment.supportFolder = folder.path();
        environment.applicationTemplatesPath = QStringLiteral(":/Check Templates.plist");
        store = TLMCheckTemplateStore::load(environment);
        ASSERT_NE(store, nullptr);
        accessory = std::make_unique<TLMCheckPrintingAccessoryViewController>(store.get());
        TLMCheckPrintingAccessoryViewController::setAlertRunner([](QVAlert &) { return qint64(1); });
        Controller &controller = Controller::sharedCheckPrintingController();
        // The controller is shared by the whole process, so whatever an earlier test left in it is
        // replaced here.
        controller.setAccessory(accessory.get());
        controller.setWindow(nullptr);
        controller.setEntriesChangedHandler(nullptr);
        Controller::setChooserRunner([this](TLMCheckChooserController &chooser) {
            // Everything shown is ticked, in explicit mode already.
            if (!chooser.explicitlyPopulated())
                for (const auto &row : chooser.filteredEntries())
                    row->setPrint(true);
            // The ticks were set on the rows and not through the widgets, so the window is brought
            // up to date before its print button is pressed.
            chooser.syncUserInterface();
            chooser.printButton();
            // A result of 1 means the dialog was accepted. Otherwise no rows are returned, and an
            // empty offer is recorded for that run.
            const Controller::Rows rows =
                chooser.window()->result() == 1 ? chooser.printEntries() : Controller::Rows();
            QList<std::pair<QString, int64_t>> seen;
            for (const auto &row : rows)
                seen.append({row->toFrom(), row->checkNumberToPrint()});
            offered.append(seen);
            return rows;
        });
        Controller::setPrintRunner([this](ZARNPrintOperation &, ZARNPrintPanel &) {
            ++panels;
            return panelAnswer;
        });
        Controller::setTryAgainRunner([this](TLMCheckPrintingTryAgainController &) {
            return tryAgainAnswers.isEmpty() ? std::nullopt : tryAgainAnswers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The runners are static and capture this fixture, so they are removed before it goes
        // away. The controller also has to let go of the accessory before the accessory is
        // deleted.
        Controller::setChooserRunner(nullptr);
        Controller::setPrintRunner(nullptr);
        Controller::setTryAgainRunner(nullptr);
        TLMCheckPrintingAccessoryViewController::setAlertRunner(nullptr);
        Controller::sharedCheckPrintingController().setAccessory(nullptr);
        accessory.reset();
        CheckChooserFixture::TearDown();
    }
    // Prints Landlord, Water Co and Power Co from 100 with the given answers to "How's it look?".
    void printThree(QList<qint64> answers)
    {
        // Each answer is a button index for one question, in order: 0 is OK and 1 is "Try
        // Again...".
        prompter.answers = answers;
        Controller::sharedCheckPrintingController().runWithSelectedEntries(debits({20002, 20003, 20004}));
        // A re-run starts from the event loop.
        TestSpinEventLoop(200);
    }
    QString numbers()
    {
        // Gives payee, number and printed state in date order, such as "Landlord:100:1". The last
        // part is 1 only if both bits of 0x8010 are set, so an entry with just one of them counts
        // as 0. The ordered inner query gives group_concat its order. An untouched entry reads -1
        // and 0.
        return text("SELECT group_concat(toFrom || ':' || checkNumber || ':' || ((entryFlags & 0x8010) = "
                    "0x8010), ' ') "
                    "FROM (SELECT * FROM entries WHERE number IN (20002,20003,20004) ORDER BY date)");
    }
    // "Try Again..." naming `badCheck`; the re-run's panel is cancelled, so that only the first
    // run's answers count.
    void tryAgain(int64_t badCheck)
    {
        // Expects a panel count of zero, so it can be used once in a test. The counter goes up
        // before it is compared, so the first panel prints and later ones cancel. A cancelled
        // panel asks no question, which is why one answer is enough.
        tryAgainAnswers = {badCheck};
        Controller::setPrintRunner([this](ZARNPrintOperation &, ZARNPrintPanel &) {
            ++panels;
            return panels == 1 ? Controller::PrintResult::printed : Controller::PrintResult::cancelled;
        });
        printThree({1});
    }
    qint64 startingNumber()
    {
        return document.accountPreferencesForAccountWithIdee(account("Checking").idee())
            ->checkPrintingStartingCheckNumber();
    }
};

using Offer = QList<std::pair<QString, int64_t>>;

TEST_F(CheckPrintingRun, OkStoresEveryCheckAndMovesTheNextNumber)
{
    printThree({0});
    EXPECT_EQ(offered, (QList<Offer>{{{"Landlord", 100}, {"Water Co", 101}, {"Power Co", 102}}}));
    EXPECT_EQ(numbers(), QStringLiteral("Landlord:100:1 Water Co:101:1 Power Co:102:1"));
    // Three checks from 100 use up 102, so the next run starts at 103.
    EXPECT_EQ(startingNumber(), 103);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.front().statement, QStringLiteral("How's it look?"));
    EXPECT_EQ(prompter.asked.front().buttonTitles, (QStringList{"OK", "Try Again..."}));
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(CheckPrintingRun, TryAgainFromTheSecondStoresTheFirstAndOffersTheRestFromThere)
{
    tryAgain(101);
    // Check 101 is the first bad one: only 100 is stored, and the next number becomes 101, not
    // 103, so the numbers of the spoiled checks are offered again.
    EXPECT_EQ(numbers(), QStringLiteral("Landlord:100:1 Water Co:-1:0 Power Co:-1:0"));
    EXPECT_EQ(startingNumber(), 101);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(1), (Offer{{"Water Co", 101}, {"Power Co", 102}}));
    // In this mode the fixture's chooser runner ticks nothing itself, so the second offer shows
    // the rows exactly as the controller prepared them.
    EXPECT_TRUE(TLMCheckChooserController::sharedCheckChooserController().explicitlyPopulated());
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(CheckPrintingRun, TryAgainFromTheFirstStoresNothingAndOffersAllAgain)
{
    tryAgain(100);
    EXPECT_EQ(numbers(), QStringLiteral("Landlord:-1:0 Water Co:-1:0 Power Co:-1:0"));
    EXPECT_EQ(startingNumber(), 100);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(1), (Offer{{"Landlord", 100}, {"Water Co", 101}, {"Power Co", 102}}));
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(CheckPrintingRun, ClosingTheTryAgainWindowAsksHowItLooksAgain)
{
    tryAgainAnswers = {std::nullopt};
    // The first answer opens the try-again window, which closes without a number. The question
    // then comes back and takes the second answer, OK. A single offer shows that the chooser was
    // not run again.
    printThree({1, 0});
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(numbers(), QStringLiteral("Landlord:100:1 Water Co:101:1 Power Co:102:1"));
    EXPECT_EQ(offered.size(), 1);
}

TEST_F(CheckPrintingRun, ACancelledPanelChangesNoEntryButKeepsTheTemplate)
{
    panelAnswer = Controller::PrintResult::cancelled;
    const QStringList before = dump({"entries"});
    printThree({});
    EXPECT_EQ(panels, 1);
    EXPECT_TRUE(prompter.asked.isEmpty());
    // The chooser's print button stored the address flag; nothing else changed.
    EXPECT_EQ(numbers(), QStringLiteral("Landlord:-1:0 Water Co:-1:0 Power Co:-1:0"));
    EXPECT_EQ(startingNumber(), 100);
    // The template choice is kept even though nothing was printed.
    EXPECT_FALSE(account("Checking").checkPrintingTemplateID().isEmpty());
    EXPECT_TRUE(document.canSaveOrSync());
}

TEST_F(CheckPrintingRun, AFailedWriteBackKeepsEverythingThenANewRunStoresOnce)
{
    // The chooser's own writes happen first; the write-back after OK is what fails.
    Controller::setPrintRunner([this](ZARNPrintOperation &, ZARNPrintPanel &) {
        // Created inside the print runner, after the chooser has finished, so its updates pass and
        // the next update of an entry aborts.
        exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT,'refused'); END;");
        // The panel keeps the chosen template when it closes, before the question is asked.
        accessory->save();
        // Taken after the accessory has saved, so the kept template does not count as a change
        // made by the failed write.
        before = dump({"entries", "accounts", "accountPreferences", "checktos"});
        entriesBefore = account("Checking").entries();
        return Controller::PrintResult::printed;
    });
    printThree({0});
    EXPECT_EQ(dump({"entries", "accounts", "accountPreferences", "checktos"}), before);
    // The entries in memory must be rolled back along with the database, or the account would show
    // numbers that were never stored.
    EXPECT_EQ(account("Checking").entries(), entriesBefore);
    EXPECT_EQ(entry(20004)->checkNumber(), -1);
    EXPECT_FALSE(entry(20004)->printed());
    EXPECT_EQ(startingNumber(), 100);
    EXPECT_GE(shownErrors, 1);
    EXPECT_TRUE(document.canSaveOrSync());

    exec("DROP TRIGGER refuse;");
    // The earlier runner would create the trigger again, so it is replaced before the second run.
    Controller::setPrintRunner(
        [](ZARNPrintOperation &, ZARNPrintPanel &) { return Controller::PrintResult::printed; });
    printThree({0});
    // The numbers start at 100 again because the failed run used none up, and the count of five
    // shows that the repeat added no entries.
    EXPECT_EQ(numbers(), QStringLiteral("Landlord:100:1 Water Co:101:1 Power Co:102:1"));
    EXPECT_EQ(text("SELECT count(*) FROM entries"), QStringLiteral("5"));
    EXPECT_EQ(startingNumber(), 103);
}

TEST_F(CheckPrintingRun, AnAmountThatCannotBeWrittenInWordsStopsBeforeThePanel)
{
    // Entry 20002 is Power Co, the last of the three in printing order, so one unusable amount
    // stops the whole run and not just its own check.
    entry(20002)->setAmount(-1e16);
    printThree({});
    EXPECT_EQ(panels, 0);
    // The single question is the one naming the payee, so the run never got as far as asking how
    // the print looks.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.front().statement.contains(QStringLiteral("Power Co")));
    EXPECT_EQ(startingNumber(), 100);
    EXPECT_TRUE(document.canSaveOrSync());
}

} // namespace
