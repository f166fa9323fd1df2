// The preview's entry actions on the real window: Import and Import All, Resolve and
// Tax-Deductible, Remove with and without its question, the double click and the Return key, the
// menus' titles and enabled states for the selection, and the Types and Categories menus.

#include "ImportWindowFixture.h"

#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMEntryColumn.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Four entries in date order: Shop (Food), Shop (Food), Garage (Auto), Work.
constexpr const char *fourActionRecords = "!Type:Bank\n"
                                          "D01/01/2010\nT-10.00\nNATM\nPShop\nLFood\n^\n"
                                          "D01/06/2010\nT-20.00\nPShop\nLFood\n^\n"
                                          "D01/07/2010\nT-40.00\nNPOS\nPGarage\nLAuto\n^\n"
                                          "D29/12/2010\nT30.00\nPWork\n^\n";

// Each test hands a step to `inPreview`, which runs a whole QIF import up to the preview and calls
// the step on the live window. Inside it, entries are named by their place in the preview's list,
// which for these records is date order, 0 to 3, with amounts -10, -20, -40 and 30. The steps
// press real buttons, menu items and keys, and read the outcome back through `entries`, `ticks`
// and `total`.
class PreviewActions : public ImportWindowFixture
{
protected:
    // The base runs first, and its QIF file is then overwritten with the four records. The removal
    // question is turned off so that Remove acts at once; the one test about the question turns it
    // on again itself.
    void SetUp() override
    {
        ImportWindowFixture::SetUp();
        writeFile(qifPath, fourActionRecords);
        confirmBefore = TLMPreferences::sharedPreferences()->entryRemoveConfirm();
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    }
    // The preferences object is shared and the alert runner is static, so both outlive the
    // fixture. What a test changed there has to be put back, or it would reach the tests that run
    // after it.
    void TearDown() override
    {
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(confirmBefore);
        TLMImportPreviewController::setEntryRemoveAlertRunner(nullptr);
        ImportWindowFixture::TearDown();
    }
    // Runs the import with day-first dates and `step` in the preview, which is then cancelled
    // unless the step ended it.
    void inPreview(const std::function<void(TLMImportPreviewController &)> &step)
    {
        // Both hooks are queued before the command starts, because the options window and the
        // preview are shown and answered while `QIFImport` is still running. Tests rely on this
        // too: locals captured by reference are filled in by the time `inPreview` returns.
        onOptions({[](TLMQIFImportController &options) {
            QComboBox *formats = options.importOptions_DateFormat_Button();
            // 12 is the item's data, not its row, and stands for d/M/yyyy. Read month first,
            // 29/12/2010 would have no valid month, and the two entries of June and July would
            // fall in January.
            formats->setCurrentIndex(formats->findData(12));
            options.importOptions_OK_Button()->click();
        }});
        onPreview({[step](TLMImportPreviewController &preview) {
            // Key presses and focus need an active window. The wait is only an EXPECT, so the step
            // still runs and the preview is still closed when activation fails.
            preview.import_Window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(preview.import_Window()));
            step(preview);
            // A preview left open would keep the command from returning, so it is cancelled here.
            // The visibility test leaves alone a preview that the step has already closed.
            if (preview.import_Window()->isVisible())
                preview.import_Cancel_Button()->click();
        }});
        commands->QIFImport(qifPath);
        // Exactly one preview is expected since the counter was last cleared, so a test that calls
        // this twice sets `shownPreviews` back to 0 in between. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_EQ(shownPreviews, 1);
    }
    static const TLMImportEntryList &entries(TLMImportPreviewController &preview)
    {
        return preview.preview().entries();
    }
    // Turns places into entry pointers and selects those in the outline. The places index the
    // preview's current list, so after a removal the same number can mean another entry.
    static void select(TLMImportPreviewController &preview, const QList<int> &places)
    {
        QList<const TLMAccountEntry *> chosen;
        for (int place : places)
            chosen.append(entries(preview).at(place).get());
        // An empty list means no selection at all, which goes straight to the view's selection
        // model instead of through `selectEntries`.
        if (chosen.isEmpty())
            preview.importEntries_OutlineView()->selectionModel()->clearSelection();
        else
            preview.importEntries_OutlineViewController()->selectEntries(chosen);
    }
    // Searches depth first, submenus included, and returns null when no item has the tag, so
    // callers assert on the result before they use it.
    static QAction *menuItem(QMenu *menu, int tag)
    {
        for (QAction *item : menu->actions()) {
            // The validity check matters for tag 0: an item without the property gives an invalid
            // variant, whose `toInt` is also 0, and would otherwise match.
            if (item->property("menuTag").isValid() && item->property("menuTag").toInt() == tag)
                return item;
            if (item->menu())
                if (QAction *inner = menuItem(item->menu(), tag))
                    return inner;
        }
        return nullptr;
    }
    // Looks only at the menu's own items, not into submenus, and needs the exact text. Returns
    // null when there is none.
    static QAction *titled(QMenu *menu, const QString &title)
    {
        for (QAction *item : menu->actions())
            if (item->text() == title)
                return item;
        return nullptr;
    }
    // One character per entry in list order, so a whole state compares as one string: with only
    // the Garage entry unticked it is "xx-x".
    static std::string ticks(TLMImportPreviewController &preview)
    {
        std::string text;
        for (const auto &entry : entries(preview))
            text += entry->import() ? 'x' : '-';
        return text;
    }
    // Takes the number from the field's property, not from its text, so the expected values don't
    // depend on how amounts are formatted.
    static double total(TLMImportPreviewController &preview)
    {
        return preview.importTotal_Field()->property("total").toDouble();
    }

    bool confirmBefore = true;
};

// With all four ticked the button clears every tick and the total is 0. With one unticked it ticks
// them all instead, and the total is -10 - 20 - 40 + 30 = -40.
TEST_F(PreviewActions, ImportAllUnticksOnlyWhenEveryEntryIsTicked)
{
    struct Case
    {
        const char *name;
        QList<int> unticked;
        std::string after;
        double total;
    };
    const Case cases[] = {{"every entry ticked", {}, "----", 0}, {"one unticked", {2}, "xxxx", -40}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Each case imports the file afresh. The preview before it was cancelled, so the entries
        // start out ticked again, and the counter must restart for the check in `inPreview`.
        shownPreviews = 0;
        std::string after;
        // Starts at a value that neither case expects, so a step that never ran can't pass as a
        // total of 0.
        double shownTotal = 1;
        inPreview([&](TLMImportPreviewController &preview) {
            for (int place : row.unticked)
                preview.preview().setEntryImport(entries(preview).at(place), false);
            preview.importAll_Button()->click();
            after = ticks(preview);
            shownTotal = total(preview);
        });
        EXPECT_EQ(after, row.after);
        EXPECT_DOUBLE_EQ(shownTotal, row.total);
    }
}

// Pointers to the getter and setter let one loop cover both flags. The same menu item is triggered
// twice on the same selection: first with the flag on one of two entries, then with it on both.
TEST_F(PreviewActions, MarkingSetsAFlagOnAMixedSelectionAndClearsItWhenAllHaveIt)
{
    struct Case
    {
        const char *name;
        int tag;
        bool (TLMAccountEntry::*flag)() const;
        void (TLMAccountEntry::*setFlag)(bool);
    };
    const Case cases[] = {
        {"Resolve", TLMImportPreviewController::resolveTag, &TLMAccountEntry::cleared,
         &TLMAccountEntry::setCleared},
        {"Tax-deductible", TLMImportPreviewController::taxDeductibleTag, &TLMAccountEntry::isTaxDeductible,
         &TLMAccountEntry::setTaxDeductible},
    };
    inPreview([&](TLMImportPreviewController &preview) {
        for (const Case &row : cases) {
            SCOPED_TRACE(row.name);
            // The setup makes the selection mixed: entry 0 has the flag and entry 2 lacks it. The
            // first trigger must therefore set both, and only the second, which finds it on both,
            // may clear them.
            const auto &first = *entries(preview).at(0);
            const auto &third = *entries(preview).at(2);
            (entries(preview).at(0).get()->*row.setFlag)(true);
            (entries(preview).at(2).get()->*row.setFlag)(false);
            select(preview, {0, 2});
            QAction *item = menuItem(preview.importEntries_Mark_Menu(), row.tag);
            ASSERT_NE(item, nullptr);
            item->trigger();
            EXPECT_TRUE((first.*row.flag)());
            EXPECT_TRUE((third.*row.flag)());
            item->trigger();
            EXPECT_FALSE((first.*row.flag)());
            EXPECT_FALSE((third.*row.flag)());
            // Entry 1 lies between the two selected ones but isn't selected itself, so it must
            // come through both triggers without the flag.
            EXPECT_FALSE((entries(preview).at(1).get()->*row.flag)());
        }
    });
}

// The amounts are what make this test tell: without Garage the others add up to -10 - 20 + 30 = 0.
// If the void entry were counted once ticked, the field would show -40.
TEST_F(PreviewActions, TickingAVoidEntryLeavesTheTotal)
{
    inPreview([&](TLMImportPreviewController &preview) {
        const auto &garage = entries(preview).at(2);
        garage->setVoid(true);
        preview.preview().setEntryImport(garage, false);
        // The void flag and the tick were changed on the data directly, so the field is brought up
        // to date by hand. Only then is its text a fair value to compare with after the click.
        preview.ImportTotal_Field_Update();
        const QString before = preview.importTotal_Field()->text();
        select(preview, {2});
        preview.importEntry_Button()->click();
        EXPECT_TRUE(garage->import());
        EXPECT_EQ(preview.importTotal_Field()->text(), before);
        EXPECT_DOUBLE_EQ(total(preview), 0);
    });
}

// Places 2 and 3 are the end of the list, so no row is left where the selection was, and it moves
// up to place 1. The two Shop entries remain, with -10 - 20 = -30.
TEST_F(PreviewActions, RemovingTheLastRowsSelectsTheNewLastRowAndRemovingAllLeavesNothing)
{
    inPreview([&](TLMImportPreviewController &preview) {
        const TLMAccountEntry *second = entries(preview).at(1).get();
        select(preview, {2, 3});
        preview.deleteEntry_Button()->click();
        ASSERT_EQ(entries(preview).size(), 2);
        // The list of entries to import must shrink along with the one on show, or a removed entry
        // would still be imported.
        EXPECT_EQ(preview.preview().entriesToImport().size(), 2);
        // Compares pointers, so it has to be the very entry noted before the removal, not just one
        // that looks like it. The cast only matches the list's element type.
        EXPECT_EQ(preview.importEntries_OutlineViewController()->selectedEntries(),
                  QList<TLMAccountEntry *>{const_cast<TLMAccountEntry *>(second)});
        EXPECT_DOUBLE_EQ(total(preview), -30);

        preview.importEntries_OutlineView()->selectAll();
        preview.deleteEntry_Button()->click();
        EXPECT_TRUE(entries(preview).isEmpty());
        EXPECT_TRUE(preview.importEntries_OutlineViewController()->selectedEntries().isEmpty());
        EXPECT_DOUBLE_EQ(total(preview), 0);
        // With no rows there is nothing to select, and the buttons that need a selection have to
        // go off by themselves.
        EXPECT_FALSE(preview.deleteEntry_Button()->isEnabled());
        EXPECT_FALSE(preview.importEntry_Button()->isEnabled());
    });
}

// The question holds up the key press that raised it until it is answered, so a timer started
// beforehand finds the alert and answers it. Escape comes first and leaves four entries; OK then
// removes one and leaves three.
TEST_F(PreviewActions, TheRealQuestionRemovesOnOKAndEscapeCancels)
{
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(true);
    struct Case
    {
        const char *name;
        bool pressOK;
        qsizetype left;
    };
    const Case cases[] = {{"Escape", false, 4}, {"OK", true, 3}};
    inPreview([&](TLMImportPreviewController &preview) {
        for (const Case &row : cases) {
            SCOPED_TRACE(row.name);
            select(preview, {0});
            QString statement;
            int ticks = 0;
            bool answered = false;
            QTimer answering;
            // Every 10 ms the timer looks for the alert, so the limit of 100 ticks used below is
            // about one second.
            answering.setInterval(10);
            QObject::connect(&answering, &QTimer::timeout, [&] {
                QVAlert *alert = preview.runningEntryRemoveAlert();
                QVAlertButton *ok = alert ? alert->buttonAtIndex(0) : nullptr;
                // The alert can exist before it is on screen, and a click or key sent then would
                // be lost. Until its first button is visible, the tick does nothing.
                if (!ok || !ok->isVisible())
                    return;
                if (answered) {
                    // The key went nowhere: end the question rather than wait for ever.
                    if (++ticks > 100)
                        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
                    return;
                }
                // The text is copied while the alert is still there, since answering it ends the
                // question; it is compared after the key press has returned.
                statement = alert->statement();
                if (row.pressOK) {
                    // Set before the click, so that a later tick counts towards the limit instead
                    // of answering a second time.
                    answered = true;
                    QTest::mouseClick(ok, Qt::LeftButton);
                    return;
                }
                // The key goes to the question once it is the active window.
                QWidget *sheet = ok->window();
                // Activation can take several ticks, and each one asks for it again. After more
                // than 100 the alert's second button is clicked, so a window that never becomes
                // active can't hang the test.
                if (QApplication::activeWindow() != sheet) {
                    sheet->activateWindow();
                    if (++ticks > 100)
                        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
                    return;
                }
                // The wait for activation is over, so the key gets a full count of its own.
                ticks = 0;
                answered = true;
                QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Escape);
            });
            answering.start();
            // Delete is meant for the outline, so it takes the focus first. The `keyClick` below
            // returns only when the question has been answered.
            preview.importEntries_OutlineView()->setFocus();
            QTest::keyClick(preview.importEntries_OutlineView(), Qt::Key_Delete);
            EXPECT_EQ(statement, "Are you sure you want to remove this Entry?");
            EXPECT_EQ(entries(preview).size(), row.left);
            // This check tells a real Escape from the fallback. Both leave four entries, but the
            // fallback is clicked only once the count has passed 100.
            EXPECT_LE(ticks, 100) << "the question did not take the key";
        }
    });
}

// The gesture on the import column must count as one toggle, not two, although it holds a click
// and a double click. Unticking the first entry takes its -10 out of -40, which leaves -30.
TEST_F(PreviewActions, ADoubleClickOnTheImportColumnTogglesWithoutOpeningAndElsewhereOpens)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMAccountEntryOutlineView *view = preview.importEntries_OutlineView();
        auto *list = preview.importEntries_OutlineViewController();
        // As a user's: a click, then the second press that makes it double.
        const auto doubleClick = [&](const QString &column) {
            // The column is looked up by its identifier, and the cell is scrolled into view before
            // its rectangle is taken, since a point outside the viewport would miss it.
            const QModelIndex cell = list->index(0, list->columnWithIdentifier(column));
            view->scrollTo(cell);
            const QPoint place = view->visualRect(cell).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, place);
        };
        doubleClick(TLMEntryColumn::import);
        EXPECT_FALSE(entries(preview).at(0)->import());
        EXPECT_EQ(preview.editEntry(), nullptr);
        EXPECT_DOUBLE_EQ(total(preview), -30);

        doubleClick(TLMEntryColumn::date);
        EXPECT_EQ(preview.editEntry(), entries(preview).at(0).get());
        // -1 says that the entry itself was opened and not one of its split lines; the clicked
        // column is passed along as the one to edit.
        EXPECT_EQ(preview.editSplitLineItemIndex(), -1);
        EXPECT_EQ(preview.editColumn(), TLMEntryColumn::date);
    });
}

// Calls the handler directly for the empty selection and sends a real key for the other case.
// Comparing with an optional that holds false also rules out an empty optional, which would be a
// different answer.
TEST_F(PreviewActions, ReturnOpensTheSelectedEntryAndWithNothingSelectedIsPassedOn)
{
    inPreview([&](TLMImportPreviewController &preview) {
        TLMAccountEntryOutlineView *view = preview.importEntries_OutlineView();
        select(preview, {});
        EXPECT_EQ(preview.outlineViewReturnKey(view), std::optional<bool>(false));
        EXPECT_EQ(preview.editEntry(), nullptr);
        select(preview, {3});
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(preview.editEntry(), entries(preview).at(3).get());
    });
}

// A title turns plural with two entries. It offers the opposite state only when all the selected
// entries have the present one: entries 0 and 1, both ticked, give "Do Not Import Entries", while
// 1 and 2, with 2 unticked, give "Import Entries". "As Unresolved" follows the same rule.
TEST_F(PreviewActions, MenuTitlesAndEnabledStatesFollowTheSelection)
{
    using P = TLMImportPreviewController;
    // What one menu item should show; the tag is what finds it.
    struct Item
    {
        int tag;
        bool enabled;
        const char *title;
    };
    // `items` names only the menu items a case is about. The Change button has its own flag
    // because it needs exactly one selected entry, while the other three buttons, Import All among
    // them, work with one or more.
    struct Case
    {
        const char *name;
        QList<int> selected;
        QList<Item> items;
        bool changeButton;
        bool otherButtons;
    };
    // The Garage entry (2) is unticked, the first one resolved.
    const Case cases[] = {
        {"none",
         {},
         {{P::importTag, false, "Import Entry"},
          {P::changeTag, false, "Change Entry"},
          {P::removeTag, false, "Remove Entry"},
          {P::importAllTag, false, "Import All"},
          {P::speakTag, false, "Speak Entry"},
          {P::markTag, true, "Mark"},
          {P::resolveTag, false, "As Resolved"},
          {P::taxDeductibleTag, false, "As Tax-Deductible"}},
         false,
         false},
        {"one ticked and resolved",
         {0},
         {{P::importTag, true, "Do Not Import Entry"},
          {P::changeTag, true, "Change Entry"},
          {P::removeTag, true, "Remove Entry"},
          {P::speakTag, true, "Speak Entry"},
          {P::resolveTag, true, "As Unresolved"},
          {P::taxDeductibleTag, true, "As Tax-Deductible"}},
         true,
         true},
        {"two ticked, one resolved",
         {0, 1},
         {{P::importTag, true, "Do Not Import Entries"},
          {P::changeTag, false, "Change Entries"},
          {P::removeTag, true, "Remove Entries"},
          {P::speakTag, true, "Speak Entries"},
          {P::resolveTag, true, "As Resolved"}},
         false,
         true},
        {"two, one unticked", {1, 2}, {{P::importTag, true, "Import Entries"}}, false, true},
    };
    inPreview([&](TLMImportPreviewController &preview) {
        entries(preview).at(0)->setCleared(true);
        preview.preview().setEntryImport(entries(preview).at(2), false);
        for (const Case &row : cases) {
            SCOPED_TRACE(row.name);
            select(preview, row.selected);
            EXPECT_EQ(preview.editEntry_Button()->isEnabled(), row.changeButton);
            for (QPushButton *button :
                 {preview.importEntry_Button(), preview.importAll_Button(), preview.deleteEntry_Button()})
                EXPECT_EQ(button->isEnabled(), row.otherButtons) << button->objectName().toStdString();
            for (const Item &expected : row.items) {
                // The search goes into submenus, so items under Mark are found from the top menu.
                // Mark itself stays enabled with nothing selected, while its items don't.
                QAction *item = menuItem(preview.importEntries_Menu(), expected.tag);
                ASSERT_NE(item, nullptr) << expected.tag;
                // Validation comes before the title is read, so a title that it sets is the one
                // compared.
                EXPECT_EQ(preview.validateMenuItem(*item), expected.enabled) << expected.tag;
                EXPECT_EQ(item->text(), expected.title) << expected.tag;
            }
        }
    });
}

// Three rounds, each building on the one before: a category for two plain entries, no category for
// a split entry with its lines, and a type for the first two. After each, the menu's check marks
// must match what the entries now hold.
TEST_F(PreviewActions, TypesAndCategoriesChangeEverySelectedEntryAndKeepTheirMarks)
{
    inPreview([&](TLMImportPreviewController &preview) {
        QMenu *categories = preview.importEntries_Categories_Menu();
        // The titles come in menu order, not in the order of the selection, which is why Auto is
        // expected before Food although the Food entry is selected first.
        const auto checkedTitles = [](QMenu *menu) {
            QStringList titles;
            for (QAction *item : menu->actions())
                if (item->isChecked())
                    titles.append(item->text());
            return titles;
        };
        select(preview, {0, 2});
        EXPECT_EQ(checkedTitles(categories), QStringList({"Auto", "Food"}));
        QAction *autoItem = titled(categories, "Auto");
        ASSERT_NE(autoItem, nullptr);
        autoItem->trigger();
        for (int place : {0, 2}) {
            const auto &entry = entries(preview).at(place);
            ASSERT_NE(entry->actualCategory(), nullptr);
            EXPECT_EQ(entry->actualCategory()->fullName(), "Auto");
            // Changing the category must also stamp the entry as modified.
            EXPECT_GT(entry->modifiedDate(), 0);
        }
        EXPECT_EQ(checkedTitles(categories), QStringList({"Auto"}));

        // The split entry opened and selected takes its lines into the selection.
        TLMAccountEntryOutlineView *view = preview.importEntries_OutlineView();
        auto *list = preview.importEntries_OutlineViewController();
        // This is the second Shop entry, and its two lines of -10 add up to its amount of -20.
        const auto &split = entries(preview).at(1);
        for (const char *name : {"Food", "Auto"})
            split->addSplitLineItemWithCategory(preview.preview().categoryWithFullName(name)->idee(),
                                                QString(), QString(), -10);
        // The lines were added to the entry directly, so the list is handed its own entries again
        // to take them in. The selection and the expansion come after that, as they need the new
        // rows.
        list->setEntries(list->entries());
        select(preview, {1});
        const int place = int(list->entries().indexOf(entries(preview).at(1)));
        view->expand(list->index(place, 0));
        // Pending events run first, so that the selection has settled before it is counted: the
        // entry and its two lines make 3.
        QCoreApplication::processEvents();
        EXPECT_EQ(list->selection().size(), 3);
        titled(categories, "None")->trigger();
        EXPECT_EQ(split->actualCategory(), nullptr);
        // "None" has to reach the lines as well, which hold a null identifier where the entry has
        // a null pointer.
        for (const auto &line : split->splitLineItems())
            EXPECT_TRUE(QVUIIDIsNull(line->category()));
        EXPECT_EQ(checkedTitles(categories), QStringList({"None"}));

        // Types: the first entry's, ATM, is checked; choosing it gives it to the other entry too.
        select(preview, {0, 2});
        QMenu *types = preview.importEntries_Types_Menu()->menu();
        // Unlike the categories, which are all marked, a mixed selection marks a single type:
        // Garage came in as POS, but only ATM is checked.
        EXPECT_EQ(checkedTitles(types), QStringList({"ATM"}));
        QAction *pos = titled(types, "ATM");
        ASSERT_NE(pos, nullptr);
        const double before = entries(preview).at(2)->modifiedDate();
        pos->trigger();
        for (int place : {0, 2})
            EXPECT_EQ(entries(preview).at(place)->actualType()->name(), "ATM");
        // Not strictly greater: the category change has already stamped this entry, and two
        // changes may fall on the same clock reading.
        EXPECT_GE(entries(preview).at(2)->modifiedDate(), before);
        EXPECT_EQ(checkedTitles(preview.importEntries_Types_Menu()->menu()), QStringList({"ATM"}));
    });
}

// Both previews end by being cancelled, so the width must be kept without an import being
// completed. It is read back from a new preview through the same column identifier.
TEST_F(PreviewActions, AWidenedColumnKeepsItsWidthInTheNextPreviewOfAnyAccount)
{
    int widened = 0;
    inPreview([&](TLMImportPreviewController &preview) {
        auto *list = preview.importEntries_OutlineViewController();
        const int column = list->columnWithIdentifier(TLMEntryColumn::toFrom);
        QHeaderView *header = preview.importEntries_OutlineView()->header();
        // The added 57 makes the width differ from the one the column started with, so a preview
        // that only used its starting width would fail.
        widened = header->sectionSize(column) + 57;
        header->resizeSection(column, widened);
    });
    bool kept = false;
    // The width belongs in a preferences record under this fixed identifier. It is looked for
    // between the two imports, so a failure shows whether saving or reading back went wrong.
    for (const auto &preferences : document.accountPreferences())
        kept = kept || preferences->account() == QVUIIDMake(0, 1);
    EXPECT_TRUE(kept);
    shownPreviews = 0;
    int shown = 0;
    inPreview([&](TLMImportPreviewController &preview) {
        auto *list = preview.importEntries_OutlineViewController();
        shown = preview.importEntries_OutlineView()->header()->sectionSize(
            list->columnWithIdentifier(TLMEntryColumn::toFrom));
    });
    EXPECT_EQ(shown, widened);
}

} // namespace
