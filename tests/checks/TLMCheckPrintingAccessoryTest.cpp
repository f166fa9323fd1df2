// The print panel's check controls, on the offscreen platform with the real panel and two printers
// that write PDF files: the template pop-up, the partly used first sheet, the alignment kept for each
// printer and template and the first-use question, the template kept in the account, and the
// template editor opened from the pop-up.

#include "CheckPrintFixture.h"

#include "checks/TLMCheckPrintingAccessoryViewController.h"
#include "checks/TLMCheckPrintingAdjustAlignmentController.h"
#include "checks/TLMCheckTemplateEditorController.h"
#include "model/accounts/TLMAccount.h"
#include "platform/QVUserDefaults.h"
#include "support/TestAccountsDocument.h"
#include "support/TestLogCapture.h"
#include "support/TestModalSteps.h"
#include "support/TestPrompter.h"
#include "support/TestShownErrors.h"
#include "widgets/printing/ZARNPrintInfoPrinter.h"
#include "widgets/printing/ZARNPrintPanel.h"
#include "widgets/windows/QVAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Alignment = TLMCheckPrintingAdjustAlignmentController;
// The printer names also form the first half of the keys under which alignments are kept: name,
// hyphen, template ID.
const QString officeLaser = QStringLiteral("Office Laser");
const QString homeInkjet = QStringLiteral("Home Inkjet");

// Ties a printing view, a print operation and the accessory to a stored account, and replaces the
// alerts and the printer list by hooks. Tests choose a template or printer through the accessory
// and follow the result into the view, the print info, the defaults, the account's row or the
// printed PDF. The hooks and defaults are shared by the whole process, so SetUp fills them and
// TearDown empties them.
class CheckPrintingAccessory : public CheckPrintFixture
{
protected:
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    TLMCheckPrintingView view;
    // The operation is made with the address of the view and the accessory with that of the
    // operation. Members are destroyed in reverse order, so each one goes before what it points
    // to.
    std::unique_ptr<ZARNPrintOperation> operation;
    std::unique_ptr<TLMCheckPrintingAccessoryViewController> accessory;
    QStringList questions;
    // The button the alert hook reports: 1 declines to adjust the alignment now, 0 accepts.
    qint64 answer = 1;
    int errorsShown = 0;

    void SetUp() override
    {
        CheckPrintFixture::SetUp();
        // An alignment left over from an earlier test would count as already asked about and
        // suppress the first-use question.
        QVUserDefaults::removeObject(Alignment::adjustmentsDefaultsKey);
        ZARNPrintOperation::setAvailablePrintersForTesting([this] {
            return QList<ZARNPrinterChoice>{
                {officeLaser, true, folder.filePath(QStringLiteral("office.pdf"))},
                {homeInkjet, false, folder.filePath(QStringLiteral("home.pdf"))}};
        });
        // Takes the place of a modal alert: it notes the question and answers at once, so tests
        // can count the questions without anything waiting for a click.
        TLMCheckPrintingAccessoryViewController::setAlertRunner([this](QVAlert &alert) {
            questions << alert.statement();
            return answer;
        });
        TestCountShownErrors(errorsShown);
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        // The row has to exist beforehand, because the chosen template is later stored by an
        // UPDATE of accounts.
        ASSERT_TRUE(account.writeToSQLite3(document.database()));
        view.setCheckEntries(checks(5));
        // The printer's usual margins: the check controls print on the whole sheet all the same.
        operation =
            ZARNPrintOperation::printOperationWithView(&view, {{QVPrintInfo::printerNameKey, officeLaser}});
        accessory = std::make_unique<TLMCheckPrintingAccessoryViewController>(store.get());
        accessory->setPrintOperation(operation.get());
        accessory->setAccount(&account);
    }

    void TearDown() override
    {
        // The accessory goes first, while the operation and the hooks are still in place. The
        // printer and alert hooks capture this fixture, so they must not stay installed after it.
        accessory.reset();
        ZARNPrintOperation::setAvailablePrintersForTesting({});
        TLMCheckPrintingAccessoryViewController::setAlertRunner({});
        Alignment::setKeyboardModifiersForTesting({});
        QVErrorController::setDisplayHandler({});
        QVUserDefaults::removeObject(Alignment::adjustmentsDefaultsKey);
    }

    template <typename T> T *control(const char *name) const
    {
        return accessory->view()->findChild<T *>(QLatin1String(name));
    }

    QStringList items(const char *popUp) const
    {
        QStringList titles;
        const auto *box = control<QComboBox>(popUp);
        for (int i = 0; i < box->count(); ++i)
            titles << box->itemText(i);
        return titles;
    }

    // The template pop-up as the user opens it.
    QStringList openedTemplateItems()
    {
        auto *button = control<QComboBox>("templateButton");
        // The menu is rebuilt as it opens, so the items are read only after a real opening;
        // closing it again leaves the rebuilt list in the box.
        button->showPopup();
        button->hidePopup();
        return items("templateButton");
    }

    // Records an alignment as if the user had made it, which keeps populate from asking the
    // first-use question for that pair.
    void storeOffsets(const QString &printer, const TLMCheckDictionary &checkTemplate, double h, double v)
    {
        // All pairs share one map in the defaults and setObject replaces it whole, so the map is
        // read, extended and written back. Otherwise a second call would drop the first pair.
        QVariantMap all = QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey).toMap();
        all.insert(Alignment::adjustmentKey(printer, checkTemplate.string(QStringLiteral("ID"))),
                   QVariantMap{{QStringLiteral("horizontal"), h}, {QStringLiteral("vertical"), v}});
        QVUserDefaults::setObject(Alignment::adjustmentsDefaultsKey, all);
    }

    QPoint offsets() const
    {
        return {int(accessory->horizontalAdjustment()), int(accessory->verticalAdjustment())};
    }

    TLMCheckDictionaryRef addUserTemplate(const QString &identifier, const QString &paperSize = QString())
    {
        // The deep copy keeps the built-in template untouched when the ID, name and paper size are
        // changed. The ID equals the name, so tests can look for either.
        TLMCheckDictionaryRef made = threePerPage().deepCopy();
        made->setValue(QStringLiteral("ID"), identifier);
        made->setValue(QStringLiteral("Name"), identifier);
        if (!paperSize.isEmpty())
            made->setValue(QStringLiteral("Paper Size"), paperSize);
        store->userTemplates().append(made);
        return made;
    }

    // Shows the real panel with the accessory, does `steps` while it is up, then cancels it.
    void runPanel(const std::function<void(ZARNPrintPanel &)> &steps)
    {
        ZARNPrintPanel panel(operation.get());
        panel.addAccessoryController(accessory.get());
        // runModal blocks, so the work is queued before it. Returning false while the panel is not
        // yet visible means the step is not done and has to be tried again.
        TestModalSteps modal({[&panel, steps] {
            if (!panel.isVisible())
                return false;
            steps(panel);
            panel.reject();
            return true;
        }});
        panel.runModal(nullptr);
        // Without this, a panel that closed before the steps ran would let their checks pass
        // unseen.
        EXPECT_TRUE(modal.done());
    }
};

} // namespace

TEST_F(CheckPrintingAccessory, ThePartialFirstPageOffersOneCheckLessThanAPageAndNoMoreThanThereAre)
{
    struct Case
    {
        const char *name;
        int templateIndex;
        int checksToPrint;
        QStringList counts;
    };
    // The count stops at one less than a page holds and at the number of checks there are. Three
    // to a page gives 1 and 2 for five checks but only 1 for a single check; one to a page leaves
    // nothing to offer, and the box is disabled.
    const QList<Case> cases{
        {"three down, five checks", 0, 5, {QStringLiteral("1"), QStringLiteral("2")}},
        {"three down, one check", 0, 1, {QStringLiteral("1")}},
        {"one down", 1, 5, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        view.setCheckEntries(checks(each.checksToPrint));
        accessory->setTemplate(store->applicationTemplates().at(each.templateIndex));
        EXPECT_EQ(items("partialFirstPageNumberOfChecksButton"), each.counts);
        EXPECT_EQ(control<QAbstractButton>("partialFirstPageButton")->isEnabled(), !each.counts.isEmpty());
    }
}

TEST_F(CheckPrintingAccessory, TheCountSaysCheckOrChecksAndReachesTheView)
{
    accessory->populate();
    auto *box = control<QAbstractButton>("partialFirstPageButton");
    auto *count = control<QComboBox>("partialFirstPageNumberOfChecksButton");
    const auto *label = control<QLabel>("partialFirstPageChecksLabel");
    box->click();
    EXPECT_TRUE(view.printPartialFirstPage());
    EXPECT_EQ(label->text(), QStringLiteral("Check"));
    count->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it. Index 1 stands for two checks, as the list starts at 1.
    Q_EMIT count->activated(1);
    EXPECT_EQ(label->text(), QStringLiteral("Checks"));
    EXPECT_EQ(view.numberOfChecksOnPartialFirstPage(), 2);
    auto *orientation = control<QComboBox>("partialFirstPageOrientationButton");
    orientation->setCurrentIndex(2);
    Q_EMIT orientation->activated(2);
    EXPECT_EQ(view.partialFirstPageOrientation(), 2);
    box->click();
    EXPECT_FALSE(view.printPartialFirstPage());
}

TEST_F(CheckPrintingAccessory, ManageTemplatesShowsWithUserTemplatesOrWhileAltIsHeld)
{
    const QString manage = QStringLiteral("Manage Templates…");
    accessory->populate();
    EXPECT_FALSE(openedTemplateItems().contains(manage));
    // Stands in for the keyboard, so Alt counts as held without any key event.
    Alignment::setKeyboardModifiersForTesting([] { return Qt::KeyboardModifiers(Qt::AltModifier); });
    EXPECT_EQ(openedTemplateItems().last(), manage) << "the menu is rebuilt as it opens";
    Alignment::setKeyboardModifiersForTesting({});

    const TLMCheckDictionaryRef mine = addUserTemplate(QStringLiteral("Mine"));
    const QStringList opened = openedTemplateItems();
    EXPECT_EQ(opened.last(), manage);
    // Two built-in templates, a separator, then the user's.
    EXPECT_EQ(accessory->templateButtonIndexOfTemplate(mine), 3);
    EXPECT_EQ(opened.at(3), QStringLiteral("Mine"));
    // Templates are found by identity, not by content: a copy with the same ID is not in the menu
    // and gives -1.
    EXPECT_EQ(accessory->templateButtonIndexOfTemplate(threePerPage().deepCopy()), -1);
    accessory->templateButton(3);
    EXPECT_EQ(accessory->checkTemplate(), mine);
    EXPECT_EQ(control<QComboBox>("templateButton")->currentIndex(), 3);
}

TEST_F(CheckPrintingAccessory, ThePaperSizeFollowsTheTemplate)
{
    const TLMCheckDictionaryRef legal =
        addUserTemplate(QStringLiteral("Legal"), QStringLiteral("{612, 1008}"));
    accessory->populate();
    EXPECT_EQ(ZARNPrintInfo::paperSize(operation->printInfo()), QSizeF(612, 792));
    accessory->templateButton(accessory->templateButtonIndexOfTemplate(legal));
    EXPECT_EQ(ZARNPrintInfo::paperSize(operation->printInfo()), QSizeF(612, 1008));
    // The view holds the very object from the store, not a copy, so the template has to stay alive
    // for as long as the view uses it.
    EXPECT_EQ(view.checkTemplate(), legal.get());
    // With no template set, the paper returns to 612 by 792 instead of keeping the legal size.
    accessory->setTemplate(nullptr);
    EXPECT_EQ(ZARNPrintInfo::paperSize(operation->printInfo()), QSizeF(612, 792));
    EXPECT_TRUE(accessory->previewNeedsDisplayFlag());
}

TEST_F(CheckPrintingAccessory, AFirstUseAsksOnceAndNoKeepsZeroOffsets)
{
    accessory->populate();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(
        questions.first(),
        QStringLiteral("You haven't adjusted alignment for the printer \"Office Laser\" and the template "
                       "\"%1\" yet.  Would you like to do that now?")
            .arg(threePerPage().string(QStringLiteral("Name"))));
    // A "No" still writes an entry, with zeros. That entry marks the pair as asked about, and so
    // the second populate below stays silent.
    const QVariantMap stored = QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey).toMap();
    EXPECT_EQ(
        stored.value(officeLaser + QLatin1Char('-') + threePerPage().string(QStringLiteral("ID"))).toMap(),
        (QVariantMap{{QStringLiteral("horizontal"), 0.0}, {QStringLiteral("vertical"), 0.0}}));
    EXPECT_TRUE(accessory->adjustAlignmentButtonControl()->isEnabled());

    accessory->populate();
    accessory->templateButton(0);
    EXPECT_EQ(questions.size(), 1) << "the pair was asked about already";
    // The question belongs to the pair, not to the printer: the same printer with the second
    // template asks again.
    accessory->templateButton(1);
    EXPECT_EQ(questions.size(), 2) << "a new pair";
}

TEST_F(CheckPrintingAccessory, TheFileChoiceIsANamelessPrinterAndNoPrinterMeansNoAlignment)
{
    struct Case
    {
        const char *name;
        std::optional<QString> printer;
        QString question;
        bool alignable;
    };
    // The first case puts a printer name into the print info that is empty, the second leaves the
    // key out altogether. Only the second means that there is no printer.
    const QList<Case> cases{
        {"save as PDF", QString(), QStringLiteral("the printer \"Save as PDF\""), true},
        {"no printer", std::nullopt, QString(), false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        questions.clear();
        QVUserDefaults::removeObject(Alignment::adjustmentsDefaultsKey);
        QVariantMap info = operation->printInfo();
        info.remove(QVPrintInfo::printerNameKey);
        if (each.printer)
            info.insert(QVPrintInfo::printerNameKey, *each.printer);
        operation->setPrintInfo(info);
        accessory->populate();
        EXPECT_EQ(accessory->adjustAlignmentButtonControl()->isEnabled(), each.alignable);
        EXPECT_EQ(questions.size(), each.alignable ? 1 : 0);
        if (each.alignable) {
            EXPECT_TRUE(questions.first().contains(each.question)) << questions.first().toStdString();
            // With an empty printer name the key is just the hyphen and the template ID.
            EXPECT_TRUE(QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey)
                            .toMap()
                            .contains(QLatin1Char('-') + threePerPage().string(QStringLiteral("ID"))));
        }
    }
}

TEST_F(CheckPrintingAccessory, AYesRunsTheAlignmentWindowForTheNewPair)
{
    answer = 0;
    Alignment &alignment = Alignment::sharedCheckPrintingAdjustAlignmentController();
    // The alignment window opens inside populate, which does not return until the window closes,
    // so the key press and the click have to be queued first.
    TestModalSteps modal({[&alignment] {
        if (!alignment.window()->isVisible())
            return false;
        QTest::keyClick(alignment.alignmentView(), Qt::Key_Left);
        alignment.window()->findChild<QPushButton *>(QStringLiteral("doneButton"))->click();
        return true;
    }});
    accessory->populate();
    EXPECT_TRUE(modal.done());
    EXPECT_EQ(questions.size(), 1);
    // One press of Left moves the checks one point to the left, which is -1 horizontally.
    EXPECT_EQ(offsets(), QPoint(-1, 0));
    EXPECT_EQ(view.horizontalAdjustment(), -1);
}

TEST_F(CheckPrintingAccessory, AdjustmentsAreWholePointsTowardZero)
{
    // The fraction is cut off, not rounded: 2.7 gives 2 where rounding gives 3, and -0.9 gives 0
    // where rounding down gives -1.
    const QList<std::pair<double, int>> cases{{2.7, 2}, {-2.7, -2}, {0.4, 0}, {-0.9, 0}};
    for (const auto &[given, kept] : cases) {
        accessory->setHorizontalAdjustment(given);
        accessory->setVerticalAdjustment(given);
        EXPECT_EQ(offsets(), QPoint(kept, kept)) << given;
        EXPECT_EQ(view.verticalAdjustment(), kept) << given;
    }
}

TEST_F(CheckPrintingAccessory, TheViewOutlivesEachPanelItIsShownIn)
{
    storeOffsets(officeLaser, threePerPage(), 0, 0);
    accessory->populate();
    // Each run destroys its panel, and Qt deletes child widgets with their parent. The second run
    // works only if the view was taken out of the first panel in time.
    for (int run = 0; run < 2; ++run)
        runPanel([this](ZARNPrintPanel &panel) {
            EXPECT_TRUE(panel.isAncestorOf(accessory->view()));
            EXPECT_TRUE(accessory->view()->isVisible());
        });
    ASSERT_NE(accessory->view(), nullptr);
    EXPECT_EQ(accessory->view()->parentWidget(), nullptr);
}

TEST_F(CheckPrintingAccessory, TheOffsetsAreThoseOfTheChosenPrinterAndTemplate)
{
    // Three pairs with different offsets, so changing only the template or only the printer must
    // each lead to another result. As all of them are stored, no question may appear.
    storeOffsets(officeLaser, threePerPage(), 5, 2);
    storeOffsets(officeLaser, voucher(), 7, -1);
    storeOffsets(homeInkjet, threePerPage(), -3, 4);
    accessory->populate();
    EXPECT_EQ(offsets(), QPoint(5, 2));
    EXPECT_EQ(view.horizontalAdjustment(), 5);
    accessory->templateButton(1);
    EXPECT_EQ(offsets(), QPoint(7, -1));
    accessory->templateButton(0);
    EXPECT_EQ(offsets(), QPoint(5, 2));

    QPoint afterSwitch;
    runPanel([&](ZARNPrintPanel &panel) {
        auto *printers = panel.findChild<QComboBox *>(QStringLiteral("printPanel_Printer_PopUp"));
        printers->setCurrentIndex(printers->findText(homeInkjet));
        // Lets anything queued by the printer change run before the offsets are read, which has to
        // happen while the panel is still up.
        QCoreApplication::processEvents();
        afterSwitch = offsets();
    });
    EXPECT_EQ(afterSwitch, QPoint(-3, 4));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(CheckPrintingAccessory, AlignedOffsetsMoveEveryWordOfThatPrinterOnly)
{
    storeOffsets(officeLaser, threePerPage(), 0, 0);
    storeOffsets(homeInkjet, threePerPage(), 0, 0);
    accessory->populate();
    Alignment &alignment = Alignment::sharedCheckPrintingAdjustAlignmentController();
    TestModalSteps modal({[&alignment] {
        if (!alignment.window()->isVisible())
            return false;
        // Three presses to the right and one up give 3 and 1; upward counts as positive here.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up})
            QTest::keyClick(alignment.alignmentView(), key);
        alignment.window()->findChild<QPushButton *>(QStringLiteral("doneButton"))->click();
        return true;
    }});
    accessory->adjustAlignmentButtonControl()->click();
    EXPECT_EQ(offsets(), QPoint(3, 1));
    const QVariantMap entry =
        QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey)
            .toMap()
            .value(officeLaser + QLatin1Char('-') + threePerPage().string(QStringLiteral("ID")))
            .toMap();
    EXPECT_EQ(entry.value(QStringLiteral("horizontal")).toDouble(), 3.0);
    EXPECT_EQ(entry.value(QStringLiteral("vertical")).toDouble(), 1.0);

    operation->setShowsPrintPanel(false);
    ASSERT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);
    operation->setPrintInfoValue(QVPrintInfo::printerNameKey, homeInkjet);
    // No panel is open to report the new printer, so the accessory is told to fetch the offsets of
    // that pair before the second print.
    accessory->updatePrinter();
    EXPECT_EQ(offsets(), QPoint(0, 0));
    ASSERT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);

    const TestPdfText office = TestReadPdfText(folder.filePath(QStringLiteral("office.pdf")));
    const TestPdfText home = TestReadPdfText(folder.filePath(QStringLiteral("home.pdf")));
    // The loops below run over these words and would pass without checking anything if there were
    // none.
    ASSERT_FALSE(home.words.isEmpty());
    // Unmoved, the checks lie where the template puts them on the sheet.
    TLMCheckPrintingView sheet;
    sheet.setCheckTemplate(&threePerPage());
    sheet.setCheckEntries(view.checkEntries());
    const TestPdfText expected = print(sheet, "sheet.pdf");
    ASSERT_EQ(expected.words.size(), home.words.size());
    for (qsizetype i = 0; i < home.words.size(); ++i)
        EXPECT_NEAR(home.words.at(i).box.left(), expected.words.at(i).box.left(), 0.05);
    ASSERT_EQ(office.words.size(), home.words.size());
    for (qsizetype i = 0; i < home.words.size(); ++i) {
        SCOPED_TRACE(home.words.at(i).text.toStdString());
        EXPECT_NEAR(office.words.at(i).box.left() - home.words.at(i).box.left(), 3, 0.05);
        // One point up is one point less from the top.
        EXPECT_NEAR(office.words.at(i).box.top() - home.words.at(i).box.top(), -1, 0.05);
    }
}

TEST_F(CheckPrintingAccessory, ClosingTheAlignmentWindowKeepsTheOffsets)
{
    storeOffsets(officeLaser, threePerPage(), 2, 2);
    accessory->populate();
    Alignment &alignment = Alignment::sharedCheckPrintingAdjustAlignmentController();
    TestModalSteps modal({[&alignment] {
        if (!alignment.window()->isVisible())
            return false;
        QTest::keyClick(alignment.alignmentView(), Qt::Key_Period);
        // Escape leaves the window without its Done button, so the stored 2 and 2 must remain both
        // in the accessory and in the defaults.
        QTest::keyClick(alignment.window(), Qt::Key_Escape);
        return true;
    }});
    accessory->adjustAlignmentButtonControl()->click();
    EXPECT_TRUE(modal.done());
    EXPECT_EQ(offsets(), QPoint(2, 2));
    EXPECT_EQ(QVUserDefaults::objectForKey(Alignment::adjustmentsDefaultsKey)
                  .toMap()
                  .value(officeLaser + QLatin1Char('-') + threePerPage().string(QStringLiteral("ID")))
                  .toMap()
                  .value(QStringLiteral("horizontal"))
                  .toDouble(),
              2.0);
}

TEST_F(CheckPrintingAccessory, CancellingThePanelKeepsTheTemplateInTheAccount)
{
    storeOffsets(officeLaser, threePerPage(), 0, 0);
    storeOffsets(officeLaser, voucher(), 0, 0);
    accessory->populate();
    // runPanel rejects the panel after the choice, and the template is in the account's row all
    // the same.
    runPanel([this](ZARNPrintPanel &) { accessory->templateButton(1); });
    EXPECT_EQ(document.file().text("SELECT checkPrintingTemplateID FROM accounts"),
              voucher().string(QStringLiteral("ID")));
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(CheckPrintingAccessory, AFailedWriteOfTheTemplateIsShownAndPrintingGoesOn)
{
    storeOffsets(officeLaser, threePerPage(), 0, 0);
    // The trigger is an ordinary one and not TEMP, since SQLite shows a TEMP trigger only to the
    // connection that made it.
    document.file().exec("CREATE TRIGGER refuse BEFORE UPDATE ON accounts "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    accessory->populate();
    const TestLogCapture log;
    accessory->save();
    EXPECT_GT(errorsShown, 0);
    // The error has to come from the refused update itself. This message would mean that the store
    // never got as far as the write.
    EXPECT_FALSE(
        log.contains(QStringLiteral("Couldn't begin error scope named storingCheckPrintingTemplate")));
    operation->setShowsPrintPanel(false);
    EXPECT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);
}

TEST_F(CheckPrintingAccessory, AMissingTemplateFallsBackToTheFirstBuiltInOne)
{
    storeOffsets(officeLaser, threePerPage(), 0, 0);
    account.setCheckPrintingTemplateID(QStringLiteral("no-such-template"));
    accessory->populate();
    EXPECT_EQ(accessory->checkTemplate(), store->applicationTemplates().first());
    // Saving after the fallback replaces the unknown ID in the account by that of the template
    // really in use.
    accessory->save();
    EXPECT_EQ(document.file().text("SELECT checkPrintingTemplateID FROM accounts"),
              threePerPage().string(QStringLiteral("ID")));
}

TEST_F(CheckPrintingAccessory, ATemplateRemovedInTheEditorFallsBackToTheFirstBuiltInOne)
{
    storeOffsets(officeLaser, threePerPage(), 0, 0);
    const TLMCheckDictionaryRef first = addUserTemplate(QStringLiteral("First"));
    addUserTemplate(QStringLiteral("Second"));
    // Offsets are stored for this template and for the built-in one, because the test starts on
    // the first and falls back to the second. A missing pair would bring up the first-use
    // question.
    storeOffsets(officeLaser, *first, 0, 0);
    TLMCheckTemplateEditorController editor(store.get());
    accessory->setTemplateEditor(&editor);
    account.setCheckPrintingTemplateID(QStringLiteral("First"));
    accessory->populate();
    ASSERT_EQ(accessory->checkTemplate(), first);
    TestModalSteps modal({[&editor] {
        if (!editor.window()->isVisible())
            return false;
        EXPECT_EQ(editor.checkTemplate()->string(QStringLiteral("ID")), QStringLiteral("First"));
        auto *templates = editor.window()->findChild<QComboBox *>(QStringLiteral("templateButton"));
        // Removal is an item of the editor's own template menu, so it is found by its text and
        // sent through activated like a user's choice.
        const int remove = templates->findText(QStringLiteral("Remove Template"));
        templates->setCurrentIndex(remove);
        Q_EMIT templates->activated(remove);
        editor.window()->findChild<QAbstractButton *>(QStringLiteral("doneButton"))->click();
        return true;
    }});
    auto *button = control<QComboBox>("templateButton");
    // Manage Templates is the last item whenever there are user templates, and choosing it opens
    // the editor instead of selecting a template.
    accessory->templateButton(button->count() - 1);
    EXPECT_TRUE(modal.done());
    EXPECT_EQ(accessory->checkTemplate(), store->applicationTemplates().first());
    EXPECT_EQ(button->currentIndex(), 0);
    EXPECT_FALSE(items("templateButton").contains(QStringLiteral("First")));
}

TEST_F(CheckPrintingAccessory, ManageTemplatesWithoutUserTemplatesEditsANewCopyAndKeepsThePartialPage)
{
    storeOffsets(officeLaser, threePerPage(), 0, 0);
    TLMCheckTemplateEditorController editor(store.get());
    accessory->setTemplateEditor(&editor);
    accessory->populate();
    control<QAbstractButton>("partialFirstPageButton")->click();
    auto *count = control<QComboBox>("partialFirstPageNumberOfChecksButton");
    // Two checks on the first sheet is not the default choice, so a reset while the editor is open
    // would show at the end.
    count->setCurrentIndex(1);
    Q_EMIT count->activated(1);
    TestModalSteps modal({[&editor] {
        if (!editor.window()->isVisible())
            return false;
        editor.window()->findChild<QAbstractButton *>(QStringLiteral("doneButton"))->click();
        return true;
    }});
    // With no user template to edit, this adds a copy with an ID of its own. The accessory goes on
    // printing with the built-in template, and the partial page stays ticked with its count.
    accessory->manageTemplates();
    EXPECT_TRUE(modal.done());
    ASSERT_EQ(store->userTemplates().size(), 1);
    EXPECT_EQ(store->userTemplates().first()->string(QStringLiteral("Name")),
              QStringLiteral("Untitled Template"));
    EXPECT_NE(store->userTemplates().first()->string(QStringLiteral("ID")),
              threePerPage().string(QStringLiteral("ID")));
    EXPECT_EQ(accessory->checkTemplate(), store->applicationTemplates().first());
    EXPECT_TRUE(control<QAbstractButton>("partialFirstPageButton")->isChecked());
    EXPECT_EQ(count->currentIndex(), 1);
    EXPECT_EQ(account.checkPrintingTemplateID(), QStringLiteral(""));
}
