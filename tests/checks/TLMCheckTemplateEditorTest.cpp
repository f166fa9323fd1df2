// The check template editor's window, driven through its controls on the offscreen platform: making,
// copying, renaming and removing templates, the inspector and the element commands, and Done, which
// writes the user's templates file and closes the window even when the write fails.

#include "CheckPrintFixture.h"

#include "checks/TLMCheckTemplateEditorController.h"
#include "checks/TLMCheckTemplateEditorElementEdits.h"
#include "checks/TLMCheckTemplateEditorImageView.h"
#include "checks/TLMCheckTemplateEditorNumberTextField.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "platform/QVPropertyList.h"
#include "support/TestFileSteps.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

namespace {

// Each test gets a new editor over the fixture's store, works it through its window's controls and
// then looks at the store, the controls, the alerts asked or the file on disk. Controls are found
// by object name. Pop-up choices are made by setting the index and sending the signal, while
// buttons, typing and dragging go through simulated events. Alerts are answered from a list of
// button indexes that a test sets before the action that raises them. Tests that depend on
// keyboard focus or on the window closing have to show the window first.
class CheckTemplateEditor : public CheckPrintFixture
{
protected:
    // Holds a plain pointer to the store, which comes from the base class. As a member of the
    // derived class the editor is destroyed before the base class's own members.
    std::unique_ptr<TLMCheckTemplateEditorController> editor;
    // Answers are indexes into an alert's buttons, counted from 0, and every alert is kept in
    // "asked". Tests that run several cases clear that list so that each case counts its own
    // alerts.
    TestPrompter prompter;

    void SetUp() override
    {
        // The base class goes first, because the editor is built from the store that must exist by
        // then.
        CheckPrintFixture::SetUp();
        editor = std::make_unique<TLMCheckTemplateEditorController>(store.get());
    }

    // Finds a control by both type and object name, so a control renamed or changed to another
    // class is reported here under the name asked for. EXPECT is used because ASSERT returns
    // without a value, which a function with a result can't do; a missing control therefore still
    // comes back as null.
    template <class T> T *control(const char *name) const
    {
        T *found = editor->window()->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox *templateButton() const { return control<QComboBox>("templateButton"); }
    QPushButton *button(const char *name) const { return control<QPushButton>(name); }

    // Chooses an item of the template pop-up as the user does.
    void choose(const QString &title)
    {
        QComboBox *popUp = templateButton();
        // The text must match the whole item in the same letter case; findText gives -1 when there
        // is none, which the next line turns into a failure instead of a choice of nothing.
        const int index = popUp->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popUp->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // test has to send it. The index is set first because a real choice has already changed
        // the shown item when the signal arrives.
        Q_EMIT popUp->activated(index);
    }

    QStringList userNames() const { return store->userTemplateNames(); }
    QString userFile() const { return folder.filePath("Check Templates.plist"); }

    void show()
    {
        editor->window()->show();
        editor->window()->activateWindow();
        // A widget has the keyboard focus only while its window is the active one, so tests that
        // type into fields or check hasFocus depend on this.
        QApplication::setActiveWindow(editor->window());
    }

    // Types into a field and leaves it, as Tab would.
    static void enter(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // Selecting everything makes the typed keys replace the old text. With an empty text no
        // key is sent and the old text stays, so this helper can't be used to clear a field.
        field->selectAll();
        QTest::keyClicks(field, text);
        // The focus stays where it is, so the signal that leaving the field would send is sent by
        // hand.
        Q_EMIT field->editingFinished();
    }
};

TEST_F(CheckTemplateEditor, NewTemplatesCopyTheFirstBuiltInOneUnderCountedNames)
{
    for (int i = 0; i < 3; ++i)
        choose("New Template");
    // The first copy gets the bare name and the numbers start at 1 with the second.
    EXPECT_EQ(userNames(), (QStringList{"Untitled Template", "Untitled Template 1", "Untitled Template 2"}));
    const TLMCheckDictionaryRef made = store->userTemplates().last();
    EXPECT_EQ(editor->checkTemplate(), made);
    // The newest template is the third name, so its index in the pop-up is 2, and the editor has
    // already moved on to it.
    EXPECT_EQ(templateButton()->currentIndex(), 2);
    EXPECT_EQ(templateButton()->count(), 3 + 4) << "a separator and three commands follow the names";
    const QString id = made->string("ID");
    EXPECT_EQ(id, id.toUpper());
    // 32 hexadecimal digits and 4 hyphens make 36 characters, the usual form of a UUID without
    // braces.
    EXPECT_EQ(id.size(), 36);
    EXPECT_NE(id, store->userTemplates().first()->string("ID"));
    // A deep copy: moving its element leaves the built-in template as it was.
    made->elements(TLMCheckDictionary::checkElementsKey).first()->setValue("Position", "{1, 1}");
    EXPECT_EQ(threePerPage().elements(TLMCheckDictionary::checkElementsKey).first()->string("Position"),
              "{36, 214}");

    // The template being edited is "Untitled Template 2", so the copy's name goes on to 3 instead
    // of adding a second number to the name.
    choose("Duplicate Template");
    EXPECT_EQ(userNames().last(), "Untitled Template 3") << "counts on from the copied name's number";
}

TEST_F(CheckTemplateEditor, RemovingATemplateContinuesWithItsNeighbour)
{
    // "removed" is an index into the three templates. The neighbour is whatever moves into the
    // freed place: taking out index 1 brings "Untitled Template 2" there. Taking out index 2
    // leaves nothing at that place, so the editor falls back to index 1, "Untitled Template 1".
    const struct
    {
        const char *name;
        int removed;
        QString next;
        QStringList left;
    } cases[] = {
        {"the last goes on with the one before",
         2,
         "Untitled Template 1",
         {"Untitled Template", "Untitled Template 1"}},
        {"the first goes on with the one after",
         0,
         "Untitled Template 1",
         {"Untitled Template 1", "Untitled Template 2"}},
        {"a middle one goes on with the one after",
         1,
         "Untitled Template 2",
         {"Untitled Template", "Untitled Template 2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is emptied directly, without the editor's command, so that the names start
        // again at "Untitled Template" in each case and no alert about the last template comes up.
        store->userTemplates().clear();
        for (int i = 0; i < 3; ++i)
            choose("New Template");
        editor->setTemplate(store->userTemplates().at(c.removed));
        choose("Remove Template");
        EXPECT_EQ(userNames(), c.left);
        ASSERT_NE(editor->checkTemplate(), nullptr);
        EXPECT_EQ(editor->checkTemplate()->string("Name"), c.next);
        EXPECT_EQ(templateButton()->currentText(), c.next);
    }
    // Two templates are left after each removal, so there was never a reason to ask.
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(CheckTemplateEditor, RemovingTheOnlyTemplateAsksWhetherToMakeANewOne)
{
    choose("New Template");
    // The new name lets the check below tell the replacement from the removed template, as both
    // would otherwise be called "Untitled Template".
    store->userTemplates().first()->setValue("Name", "Mine");
    prompter.answers = {0}; // New Template
    choose("Remove Template");
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement,
              "There aren't any more templates to manage.  Do you want to create a new one?");
    EXPECT_EQ(prompter.asked[0].buttonTitles, (QStringList{"New Template", "Done"}));
    EXPECT_EQ(userNames(), QStringList{"Untitled Template"});
    EXPECT_EQ(editor->checkTemplate(), store->userTemplates().first());

    // The window must be visible before Done is answered, or the check that it has closed would
    // pass for a window never opened.
    show();
    prompter.answers = {1}; // Done
    choose("Remove Template");
    EXPECT_TRUE(store->userTemplates().isEmpty());
    EXPECT_EQ(editor->checkTemplate(), nullptr);
    EXPECT_FALSE(editor->window()->isVisible());
    const QVariantMap root = QVPropertyListFromFile(userFile()).toMap();
    EXPECT_EQ(root.value("Version").toLongLong(), 0);
    // An empty list must still be written under its key: toList gives an empty list for a missing
    // key too, so the next check alone couldn't tell the two apart.
    EXPECT_TRUE(root.contains("Templates"));
    EXPECT_TRUE(root.value("Templates").toList().isEmpty());
}

TEST_F(CheckTemplateEditor, ANameTakenExactlyByAnotherTemplateIsRefused)
{
    choose("New Template");
    choose("New Template");
    QLineEdit *name = control<QLineEdit>("nameField");
    // The cases run in order on one template, the second one made, and each starts with the name
    // the case before left. The third case succeeds because names are compared by exact letter
    // case, and the last two rely on the name it stored.
    const struct
    {
        const char *name;
        QString typed;
        QString kept;
        bool alert;
    } cases[] = {
        {"a built-in template's name", "US Letter, Three Checks per Page", "Untitled Template 1", true},
        {"another user template's name", "Untitled Template", "Untitled Template 1", true},
        {"a built-in name in another letter case", "us letter, three checks per page",
         "us letter, three checks per page", false},
        {"its own name", "us letter, three checks per page", "us letter, three checks per page", false},
        {"nothing puts the name back", "", "us letter, three checks per page", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.asked.clear();
        name->setText(c.typed);
        // setText clears the modified flag, so the flag has to be set after it for the field to
        // look as if the user had typed.
        name->setModified(true);
        Q_EMIT name->editingFinished();
        EXPECT_EQ(editor->checkTemplate()->string("Name"), c.kept);
        EXPECT_EQ(name->text(), c.kept);
        ASSERT_EQ(prompter.asked.size(), c.alert ? 1 : 0);
        if (c.alert)
            EXPECT_EQ(prompter.asked[0].statement,
                      QStringLiteral("Another template already has the name \"%1\".").arg(c.typed));
    }
    // The pop-up has to follow a rename; the edited template is the second one, so its item is at
    // index 1.
    EXPECT_EQ(templateButton()->itemText(1), "us letter, three checks per page");
}

TEST_F(CheckTemplateEditor, KindChangesKeepOnlyTheDataTheNewKindUses)
{
    choose("New Template");
    const TLMCheckDictionaryRef edited = editor->checkTemplate();
    // Only a change into or out of a kind that uses "Data" touches it. Text needs a string and
    // Image a picture, so the old value is replaced or dropped, while Date to Year keeps even a
    // string that neither kind is expected to hold.
    const struct
    {
        const char *name;
        QVariantMap element;
        QString kind;
        QMetaType::Type data; // UnknownType: no "Data"
        QString text;
    } cases[] = {
        {"Text to Image leaves a blank picture",
         {{"Kind", "Text"}, {"Data", "Memo"}},
         "Image",
         QMetaType::QImage,
         {}},
        {"Amount to Image leaves none", {{"Kind", "Amount"}}, "Image", QMetaType::UnknownType, {}},
        {"Text to Amount drops the text",
         {{"Kind", "Text"}, {"Data", "Memo"}},
         "Amount",
         QMetaType::UnknownType,
         {}},
        {"Image to Date drops the picture",
         {{"Kind", "Image"}, {"Data", QImage(4, 4, QImage::Format_RGB32)}},
         "Date",
         QMetaType::UnknownType,
         {}},
        {"Image to Text",
         {{"Kind", "Image"}, {"Data", QImage(4, 4, QImage::Format_RGB32)}},
         "Text",
         QMetaType::QString,
         "Test Text"},
        {"Amount to Text", {{"Kind", "Amount"}}, "Text", QMetaType::QString, "Test Text"},
        {"Date to Year keeps what it had",
         {{"Kind", "Date"}, {"Data", "kept"}},
         "Year",
         QMetaType::QString,
         "kept"},
    };
    QComboBox *kinds = control<QComboBox>("elementKindButton");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap values = c.element;
        values.insert("Position", "{10, 10}");
        values.insert("Size", "{100, 20}");
        const TLMCheckDictionaryRef element = TLMCheckDictionary::fromVariantMap(values);
        // The list is replaced by the case's single element, which must be in the template before
        // it is selected, so nothing from an earlier case can be changed by the kind pop-up.
        edited->setElements(TLMCheckDictionary::checkElementsKey, {element});
        editor->templateView()->setSelectedElements({element});
        // The item is found by the kind number stored with it, not by its title. An unknown number
        // gives -1 and an empty title, which the check on the next line catches.
        const int index = kinds->findData(TLMCheckElementKindNumber(c.kind));
        ASSERT_EQ(kinds->itemText(index), c.kind);
        kinds->setCurrentIndex(index);
        Q_EMIT kinds->activated(index);
        EXPECT_EQ(element->string("Kind"), c.kind);
        EXPECT_EQ(element->value("Data").typeId(), c.data);
        // The element is 100 by 20 points, so a picture of 20 by 20 shows that the blank isn't
        // made in the element's shape.
        if (c.data == QMetaType::QImage)
            EXPECT_EQ(element->value("Data").value<QImage>().size(), QSize(20, 20));
        if (c.data == QMetaType::QString)
            EXPECT_EQ(element->string("Data"), c.text);
    }
}

TEST_F(CheckTemplateEditor, BackwardAndForwardMoveTheSelectionOnePlace)
{
    choose("New Template");
    TLMCheckDictionaryList five;
    for (int i = 0; i < 5; ++i)
        five << TLMCheckDictionary::fromVariantMap(
            {{"Kind", "Text"}, {"Data", QString::number(i)}, {"Position", "{0, 0}"}, {"Size", "{10, 10}"}});
    editor->checkTemplate()->setElements(TLMCheckDictionary::pageElementsKey, five);
    // The selected elements already stand at the front, so there is no place left to move back to,
    // although the three behind them leave room to go forward.
    editor->templateView()->setSelectedElements({five[0], five[1]});
    EXPECT_FALSE(button("backwardButton")->isEnabled());
    EXPECT_TRUE(button("forwardButton")->isEnabled());
    EXPECT_TRUE(button("removeButton")->isEnabled());

    QTest::mouseClick(button("forwardButton"), Qt::LeftButton);
    // The two selected elements move together and keep their order: 0 1 2 3 4 becomes 2 0 1 3 4,
    // with the element behind them stepping in front. Moving them one at a time from the front
    // would only swap them with each other.
    EXPECT_EQ(editor->checkTemplate()->elements(TLMCheckDictionary::pageElementsKey),
              (TLMCheckDictionaryList{five[2], five[0], five[1], five[3], five[4]}));
    EXPECT_TRUE(button("backwardButton")->isEnabled());

    // These two are last in the new order as well, so now it is Forward that has nowhere to go.
    editor->templateView()->setSelectedElements({five[3], five[4]});
    EXPECT_FALSE(button("forwardButton")->isEnabled());
    QTest::mouseClick(button("removeButton"), Qt::LeftButton);
    EXPECT_EQ(editor->checkTemplate()->elements(TLMCheckDictionary::pageElementsKey).size(), 3);
    // The removed elements must also leave the selection, or the buttons would go on offering
    // commands for elements the template no longer has.
    EXPECT_TRUE(editor->templateView()->selectedElements().isEmpty());
    EXPECT_FALSE(button("removeButton")->isEnabled());
}

TEST_F(CheckTemplateEditor, AddedElementsAreCentredAndSelected)
{
    EXPECT_FALSE(button("addButton")->isEnabled()) << "nothing to add to without a template";
    choose("New Template");
    QTest::mouseClick(button("addButton"), Qt::LeftButton);
    const TLMCheckDictionaryRef added =
        editor->checkTemplate()->elements(TLMCheckDictionary::checkElementsKey).last();
    EXPECT_EQ(added->string("Kind"), "Amount");
    // Half of the 612 by 252 check is (306, 126). An element 100 wide and 20 high centred there
    // has its corner at 306 - 50 = 256 and 126 - 10 = 116.
    EXPECT_EQ(added->string("Position"), "{256, 116}");
    EXPECT_EQ(editor->templateView()->selectedElements(), TLMCheckDictionaryList{added});

    QTest::mouseClick(button("addPageElementButton"), Qt::LeftButton);
    const TLMCheckDictionaryRef page =
        editor->checkTemplate()->elements(TLMCheckDictionary::pageElementsKey).last();
    // A page element is centred on the whole 612 by 792 sheet instead: x is again 256, and y is
    // 396 - 10 = 386.
    EXPECT_EQ(page->string("Position"), "{256, 386}");
    EXPECT_EQ(page->string("Data"), "Hi there!");
    EXPECT_EQ(control<QLineEdit>("elementTextField")->text(), "Hi there!");
    // isHidden is asked because the window isn't shown in this test: isVisible would be false for
    // both views, whichever of them the editor had chosen.
    EXPECT_FALSE(control<QWidget>("elementTextInspectorView")->isHidden());
    EXPECT_TRUE(control<QWidget>("elementImageInspectorView")->isHidden());
}

TEST_F(CheckTemplateEditor, UpInANumberFieldStepsFromTheWholeNumberAndApplies)
{
    choose("New Template");
    const TLMCheckDictionaryRef element =
        editor->checkTemplate()->elements(TLMCheckDictionary::checkElementsKey).first();
    editor->templateView()->setSelectedElements({element});
    show();
    auto *x = control<TLMCheckTemplateEditorNumberTextField>("elementPositionXField");
    x->setFocus();
    ASSERT_TRUE(x->hasFocus());
    // The fraction tells the possible ways of stepping apart: dropping it first gives 36 + 1 = 37,
    // while stepping from the value itself would give 37.5 and rounding up first would give 38.
    x->setText("36.5");
    QTest::keyClick(x, Qt::Key_Up);
    EXPECT_EQ(x->text(), "37");
    EXPECT_EQ(x->selectedText(), "37");
    // The key applies the value at once, without the field being left, and only x changes; y stays
    // at 214.
    EXPECT_EQ(element->string("Position"), "{37, 214}");
    EXPECT_EQ(control<QDoubleSpinBox>("elementPositionXStepper")->value(), 37);
    QTest::keyClick(x, Qt::Key_Down);
    QTest::keyClick(x, Qt::Key_Down);
    EXPECT_EQ(element->string("Position"), "{35, 214}");
}

TEST_F(CheckTemplateEditor, FieldsKeepWhatIsStoredExactlyAndRefuseWhatCannotBeStored)
{
    choose("New Template");
    const TLMCheckDictionaryRef element =
        editor->checkTemplate()->elements(TLMCheckDictionary::checkElementsKey).first();
    element->setValue("Size", "{100.75, 20.5}");
    editor->templateView()->setSelectedElements({element});
    show();
    auto *width = control<TLMCheckTemplateEditorNumberTextField>("elementWidthField");
    // The fraction is cut off, not rounded, as 100.75 would round to 101. The stored size still
    // has it, and the stepper for the height shows 20.5 in full.
    EXPECT_EQ(width->text(), "100") << "shown in whole points";
    EXPECT_EQ(control<QDoubleSpinBox>("elementHeightStepper")->value(), 20.5);
    // Width and height are stored in one string, so storing a new width writes the height again.
    // It must come from the stored 20.5 and not from a field that shows whole points.
    enter(width, "120");
    EXPECT_EQ(element->string("Size"), "{120, 20.5}") << "the height keeps its fraction";

    const struct
    {
        const char *name;
        const char *field;
        QString typed;
    } refused[] = {
        {"no checks on a page", "checkQuantityField", "0"},
        {"fewer than none", "checkQuantityField", "-2"},
        {"part of a check", "checkQuantityField", "1.5"},
        {"not a number", "checkSpacingField", "12abc"},
        {"beyond the page limits", "elementPositionYField", "2001"},
    };
    // The whole template is compared as a map, so a refused entry that changed some other key
    // would be noticed as well.
    const QVariantMap before = editor->checkTemplate()->toVariantMap();
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        prompter.asked.clear();
        auto *field = control<TLMCheckTemplateEditorNumberTextField>(c.field);
        const QString shown = field->text();
        enter(field, c.typed);
        // The alerts are counted before endEditing is called, so the single one belongs to leaving
        // the field.
        EXPECT_EQ(prompter.asked.size(), 1) << "the user is told why";
        EXPECT_EQ(editor->checkTemplate()->toVariantMap(), before);
        EXPECT_FALSE(editor->endEditing()) << "Done waits for the field to be mended";
        // The old text goes back because a field still holding a refused entry would keep
        // endEditing false in the cases that follow.
        field->setText(shown);
    }
    enter(control<TLMCheckTemplateEditorNumberTextField>("checkQuantityField"), "2");
    EXPECT_EQ(editor->checkTemplate()->number("Checks Down"), 2);
}

TEST_F(CheckTemplateEditor, TheInspectorShowsWhatTheElementIsDrawnWith)
{
    choose("New Template");
    // A missing key has to show the value that drawing falls back on. The order matters for the
    // dates: "Short" comes after "Long", so a pop-up that wasn't set again for the newly selected
    // element would still show "Long".
    const struct
    {
        const char *name;
        QVariantMap element;
        const char *popUp;
        QString shown;
    } cases[] = {
        {"an image without a scaling is drawn proportionally",
         {{"Kind", "Image"}},
         "elementImageScalingButton",
         "Proportional"},
        {"an image stretched",
         {{"Kind", "Image"}, {"Image Scaling", "stretched"}},
         "elementImageScalingButton",
         "Stretched"},
        {"a date without a style", {{"Kind", "Date"}}, "elementDateStyleButton", "Short"},
        {"a long date", {{"Kind", "Date"}, {"Date Style", "Long"}}, "elementDateStyleButton", "Long"},
        {"a short date after a long one",
         {{"Kind", "Date"}, {"Date Style", "Short"}},
         "elementDateStyleButton",
         "Short"},
        {"an element without a font uses the template's",
         {{"Kind", "To"}},
         "elementFontButton",
         "Use Template Font"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap values = c.element;
        values.insert("Position", "{10, 10}");
        values.insert("Size", "{100, 20}");
        const TLMCheckDictionaryRef element = TLMCheckDictionary::fromVariantMap(values);
        editor->checkTemplate()->setElements(TLMCheckDictionary::checkElementsKey, {element});
        editor->templateView()->setSelectedElements({element});
        EXPECT_EQ(control<QComboBox>(c.popUp)->currentText(), c.shown);
        // The pop-up's parent is the inspector section for the kind; a right value in a hidden
        // section would be of no use to the user.
        EXPECT_FALSE(control<QComboBox>(c.popUp)->parentWidget()->isHidden());
    }
}

TEST_F(CheckTemplateEditor, DoneWritesTheUserTemplatesAndAFailedWriteIsShownAndKeepsTheEdits)
{
    choose("New Template");
    QLineEdit *name = control<QLineEdit>("nameField");
    name->setText("Mine");
    name->setModified(true);
    Q_EMIT name->editingFinished();

    QStringList shown;
    // The handler notes the names and then removes the errors, so that the second Done starts with
    // none. It refers to the local list, which is why it has to be taken out again before this
    // test ends.
    QVErrorController::setDisplayHandler([&shown](QVErrorController &errors, QObject *) {
        for (const QVErrorEntryRef &entry : errors.actualErrors())
            shown << entry->name();
        errors.removeAllErrors();
    });
    {
        // The refusal lasts only as long as the recorder, hence the extra block; the second Done
        // below runs with renames working again.
        FileStepRecorder steps(refuseRenamesOnto(userFile()));
        show();
        QTest::mouseClick(button("doneButton"), Qt::LeftButton);
    }
    EXPECT_EQ(shown, QStringList{"checkTemplateStoreUnableToWriteUserTemplates"});
    EXPECT_FALSE(editor->window()->isVisible()) << "the editor closes all the same";
    // Since only the rename onto the final name was refused, no file at that name shows that the
    // data isn't written there directly.
    EXPECT_FALSE(QFileInfo::exists(userFile()));
    EXPECT_EQ(userNames(), QStringList{"Mine"});

    shown.clear();
    // The window is opened again on the same editor and store, and this Done writes the edit that
    // the failed one left in memory.
    show();
    QTest::mouseClick(button("doneButton"), Qt::LeftButton);
    QVErrorController::setDisplayHandler(nullptr);
    EXPECT_TRUE(shown.isEmpty());
    const QVariantMap root = QVPropertyListFromFile(userFile()).toMap();
    EXPECT_EQ(root.value("Version").toLongLong(), 0);
    ASSERT_EQ(root.value("Templates").toList().size(), 1);
    EXPECT_EQ(root.value("Templates").toList().first().toMap().value("Name"), "Mine");
}

TEST_F(CheckTemplateEditor, AnElementMovedOnThePagePrintsAtItsNewPlace)
{
    choose("New Template");
    show();
    TLMCheckTemplateEditorCheckPrintingView *view = editor->templateView();
    // The "To" element of the first check: from (80, 140) on the check whose corner is (0, 540).
    const QPoint grab(100, 792 - (540 + 145));
    QTest::mousePress(view, Qt::LeftButton, {}, grab);
    // The move is built by hand to carry the left button as held down, which makes it a drag. The
    // button that caused the event is none, as Qt expects for a move.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 20)),
                     view->mapToGlobal(QPointF(grab + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, grab + QPoint(30, 20));
    const TLMCheckDictionaryRef to = elementOfKind(*editor->checkTemplate(), "To");
    ASSERT_NE(to, nullptr);
    // 30 to the right makes x 80 + 30 = 110. The 20 down on the screen lowers y on the page, so
    // 140 - 20 = 120.
    EXPECT_EQ(to->string("Position"), "{110, 120}");
    EXPECT_EQ(control<TLMCheckTemplateEditorNumberTextField>("elementPositionXField")->text(), "110");

    QTest::mouseClick(button("doneButton"), Qt::LeftButton);
    // Reading the file back with a second store makes sure that what is printed comes from what
    // Done wrote, not from the editor's memory.
    auto reloaded = TLMCheckTemplateStore::load({folder.path(),
                                                 QStringLiteral(":/Check Templates.plist"),
                                                 [](const QString &) { return true; },
                                                 {},
                                                 {},
                                                 {}});
    ASSERT_NE(reloaded, nullptr);
    ASSERT_EQ(reloaded->userTemplates().size(), 1);

    TLMCheckPrintingView printing;
    printing.setCheckTemplate(reloaded->userTemplates().first().get());
    printing.setCheckEntries(checks(1));
    const TestPdfText text = print(printing, "moved.pdf");
    ASSERT_TRUE(text.error.isEmpty()) << text.error.toStdString();
    QList<TestPdfWord> payees;
    for (const TestPdfWord &word : text.wordsOnPage(1))
        if (word.text == "Payee1")
            payees << word;
    ASSERT_FALSE(payees.isEmpty());
    // The payee's line: the box at (110, 120) on the first check, from the page's top left.
    const QRectF box = boxOnPage(*to, QPointF(0, 540));
    bool found = false;
    // The payee may be printed more than once on the page, so one match is enough. It must start
    // at the box's left edge and lie between its top and bottom, each within a point.
    for (const TestPdfWord &word : payees)
        found = found || (std::abs(word.box.left() - box.left()) <= 1 && word.box.top() >= box.top() - 1 &&
                          word.box.bottom() <= box.bottom() + 1);
    EXPECT_TRUE(found) << "expected at " << box.left() << ", " << box.top();
}

} // namespace

namespace {

TEST_F(CheckTemplateEditor, TheImageWellTakesADroppedPictureAndRefusesOtherFiles)
{
    choose("New Template");
    const TLMCheckDictionaryRef element = TLMCheckDictionary::fromVariantMap(
        {{"Kind", "Image"}, {"Position", "{10, 10}"}, {"Size", "{100, 20}"}});
    editor->checkTemplate()->setElements(TLMCheckDictionary::pageElementsKey, {element});
    editor->templateView()->setSelectedElements({element});
    auto *well = control<TLMCheckTemplateEditorImageView>("elementImageView");

    QImage picture(3, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = folder.filePath("logo.png");
    ASSERT_TRUE(picture.save(png));
    // The name ends in png but the content is text, so the file can be refused only by trying to
    // read it as a picture.
    const QString text = folder.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0);
    file.close();

    EXPECT_FALSE(well->takeImageFile(text));
    EXPECT_FALSE(element->contains("Data"));
    ASSERT_TRUE(well->takeImageFile(png));
    EXPECT_EQ(element->value("Data").value<QImage>().size(), QSize(3, 5));

    // Emptying the well sends no signal that this test relies on, so the change is announced by
    // hand. The element must then hold a blank picture and not lose its "Data".
    well->setImage({});
    Q_EMIT well->imageChanged();
    EXPECT_EQ(element->value("Data").value<QImage>().size(), QSize(100, 100))
        << "an emptied well leaves a blank";
}

} // namespace

namespace {

TEST_F(CheckTemplateEditor, ChoicesAndDoneWaitWhileAFieldHoldsTextThatCannotBeStored)
{
    choose("New Template");
    show();
    auto *width = control<TLMCheckTemplateEditorNumberTextField>("checkWidthField");
    // The text is put in without leaving the field, so nothing has looked at it when the next
    // command comes; the command itself has to end the editing first and give up when that fails.
    width->setText("wide");
    choose("New Template");
    EXPECT_EQ(userNames(), QStringList{"Untitled Template"});
    // Choosing the command had already moved the pop-up to the "New Template" item, so it must be
    // set back to the template at index 0.
    EXPECT_EQ(templateButton()->currentIndex(), 0) << "the pop-up shows the template still edited";
    QTest::mouseClick(button("doneButton"), Qt::LeftButton);
    EXPECT_TRUE(editor->window()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(userFile()));
    EXPECT_FALSE(prompter.asked.isEmpty()) << "the user is told what the field wants";

    width->setText("600");
    QTest::mouseClick(button("doneButton"), Qt::LeftButton);
    EXPECT_FALSE(editor->window()->isVisible());
    EXPECT_TRUE(QFileInfo::exists(userFile()));
}

} // namespace

namespace {

TEST_F(CheckTemplateEditor, FontPopUpsListTheFamiliesAndTheElementCanFollowTheTemplate)
{
    choose("New Template");
    const TLMCheckDictionaryRef element = elementOfKind(*editor->checkTemplate(), "Amount");
    ASSERT_NE(element, nullptr);
    editor->templateView()->setSelectedElements({element});
    QComboBox *templateFont = control<QComboBox>("checkFontButton");
    QComboBox *elementFont = control<QComboBox>("elementFontButton");
    ASSERT_GT(templateFont->count(), 0);
    // Neighbours are compared without regard to letter case, as a plain comparison would put every
    // capital letter before the small ones.
    for (int i = 1; i < templateFont->count(); ++i)
        EXPECT_LE(templateFont->itemText(i - 1).compare(templateFont->itemText(i), Qt::CaseInsensitive), 0);
    EXPECT_EQ(elementFont->itemText(elementFont->count() - 1), "Use Template Font");
    EXPECT_EQ(elementFont->count(), templateFont->count() + 2)
        << "the families, a separator and the template's";

    const QString family = templateFont->itemText(0);
    templateFont->setCurrentIndex(0);
    Q_EMIT templateFont->activated(0);
    EXPECT_EQ(editor->checkTemplate()->string("Font Name"), family);

    elementFont->setCurrentIndex(0);
    Q_EMIT elementFont->activated(0);
    EXPECT_EQ(element->string("Font Name"), family);
    // The last item stores no name of its own but removes the key, so the element follows the
    // template's font again when that changes.
    elementFont->setCurrentIndex(elementFont->count() - 1);
    Q_EMIT elementFont->activated(elementFont->count() - 1);
    EXPECT_FALSE(element->contains("Font Name"));

    QComboBox *sizes = control<QComboBox>("elementFontSizeBox");
    // The whole sizes from 7 to 15 make 15 - 7 + 1 = 9 items.
    EXPECT_EQ(sizes->count(), 9);
    EXPECT_EQ(sizes->itemText(0), "7");
    EXPECT_EQ(sizes->itemText(8), "15");
    EXPECT_EQ(sizes->currentText(), "12") << "the template's size stands for an element without one";
    show();
    // The list is only a help: 9.5 isn't in it and is still stored. Text that is no number leaves
    // the 9.5 and raises an alert.
    enter(sizes->lineEdit(), "9.5");
    EXPECT_EQ(element->number("Font Size"), 9.5);
    enter(sizes->lineEdit(), "tiny");
    EXPECT_EQ(element->number("Font Size"), 9.5);
    ASSERT_FALSE(prompter.asked.isEmpty());
    EXPECT_EQ(prompter.asked.last().statement, "Unable to store the Element Font Size.");
}

TEST_F(CheckTemplateEditor, TheSidePanelShadesFromBlueAtTheTopToPaleAtTheBottom)
{
    QWidget *panel = control<QWidget>("sidebarView");
    // grab draws the panel into a pixmap without the window being shown.
    const QImage image = panel->grab().toImage();
    // Two steps per colour channel are allowed for rounding in the gradient.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(near(image.pixelColor(2, 0), QColor(206, 215, 233)))
        << image.pixelColor(2, 0).name().toStdString();
    // The last row is height - 1, as rows count from 0.
    const QColor bottom = image.pixelColor(2, image.height() - 1);
    EXPECT_TRUE(near(bottom, QColor(241, 255, 255))) << bottom.name().toStdString();
}

} // namespace
