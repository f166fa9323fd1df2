// The template editor's window, its template pop-up and name, the template's own controls and Done.

#include "checks/TLMCheckTemplateEditorController.h"

#include "checks/TLMCheckTemplateEditorElementEdits.h"
#include "checks/TLMCheckTemplateEditorImageView.h"
#include "checks/TLMCheckTemplateEditorNumberTextField.h"
#include "checks/TLMCheckTemplateStore.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/numbers/QVGeometry.h"
#include "foundation/text/TLMLocalized.h"
#include "widgets/text/ZARNRefusedFieldText.h"

#include "ui_CheckTemplateEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

const QString nameKey = QStringLiteral("Name");

// Writes both positions and sizes, so the arguments are x and y or width and height, depending on
// the caller.
QString pointText(double x, double y)
{
    return QVStringFromSize(QSizeF(x, y));
}

// Every template of a list whose "Name" is exactly `name`, other than `except`.
bool listHoldsName(const TLMCheckDictionaryList &list, const QString &name, const TLMCheckDictionary *except)
{
    // The excluded template is recognised by address, so a template never clashes with its own
    // name. The comparison minds case: "Letter" and "letter" count as different names.
    return std::any_of(list.begin(), list.end(), [&](const TLMCheckDictionaryRef &checkTemplate) {
        return checkTemplate.get() != except && checkTemplate->string(nameKey) == name;
    });
}

} // namespace

TLMCheckTemplateEditorController &TLMCheckTemplateEditorController::sharedCheckTemplateEditorController()
{
    // The pointer turns null when the controller is deleted, so a later call builds a new one
    // instead of returning a dangling reference.
    static QPointer<TLMCheckTemplateEditorController> shared;
    if (!shared) {
        shared = new TLMCheckTemplateEditorController(TLMCheckTemplateStore::sharedCheckTemplateStore());
        // The window has to go while the application object still exists, and a plain static would
        // be destroyed only after main returns.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMCheckTemplateEditorController::TLMCheckTemplateEditorController(TLMCheckTemplateStore *store)
    : m_store(store)
{
    loadWindow();
    connectActions();
}

TLMCheckTemplateEditorController::~TLMCheckTemplateEditorController()
{
    // The window is created without a parent, so no other widget deletes it. Its children, the
    // page view among them, go with it.
    delete m_window;
}

// These are only the sizes offered in the lists. Others can be typed, and readSizeBox judges them.
QList<int> TLMCheckTemplateEditorController::fontSizes()
{
    return {7, 8, 9, 10, 11, 12, 13, 14, 15};
}

// Must run before connectActions, which connects the widgets whose pointers are stored here.
void TLMCheckTemplateEditorController::loadWindow()
{
    m_window = new QDialog;
    // The form object is local and only hands out pointers. The widgets belong to the window and
    // outlive it.
    Ui::CheckTemplateEditor form;
    form.setupUi(m_window);
    m_window->setWindowModality(Qt::ApplicationModal);
    m_templateScrollView = form.templateScrollView;
    m_firstCheckPositionXField = form.firstCheckPositionXField;
    m_firstCheckPositionYField = form.firstCheckPositionYField;
    m_elementPositionXField = form.elementPositionXField;
    m_elementPositionYField = form.elementPositionYField;
    m_checkWidthField = form.checkWidthField;
    m_checkHeightField = form.checkHeightField;
    m_checkSpacingField = form.checkSpacingField;
    m_checkQuantityField = form.checkQuantityField;
    m_checkFontSizeBox = form.checkFontSizeBox;
    m_elementWidthField = form.elementWidthField;
    m_elementHeightField = form.elementHeightField;
    m_elementFontSizeBox = form.elementFontSizeBox;
    m_templateButton = form.templateButton;
    m_nameField = form.nameField;
    m_firstCheckPositionXStepper = form.firstCheckPositionXStepper;
    m_firstCheckPositionYStepper = form.firstCheckPositionYStepper;
    m_checkWidthStepper = form.checkWidthStepper;
    m_checkHeightStepper = form.checkHeightStepper;
    m_checkQuantityStepper = form.checkQuantityStepper;
    m_checkSpacingStepper = form.checkSpacingStepper;
    m_checkFontButton = form.checkFontButton;
    m_elementKindButton = form.elementKindButton;
    m_elementPositionXStepper = form.elementPositionXStepper;
    m_elementPositionYStepper = form.elementPositionYStepper;
    m_elementWidthStepper = form.elementWidthStepper;
    m_elementHeightStepper = form.elementHeightStepper;
    m_elementFontButton = form.elementFontButton;
    m_elementDateStyleButton = form.elementDateStyleButton;
    m_elementTextField = form.elementTextField;
    m_elementImageView = form.elementImageView;
    m_elementImageScalingButton = form.elementImageScalingButton;
    m_addButton = form.addButton;
    m_addPageElementButton = form.addPageElementButton;
    m_backwardButton = form.backwardButton;
    m_forwardButton = form.forwardButton;
    m_removeButton = form.removeButton;
    m_doneButton = form.doneButton;
    m_elementInspectorView = form.elementInspectorView;
    m_elementFontInspectorView = form.elementFontInspectorView;
    m_elementDateInspectorView = form.elementDateInspectorView;
    m_elementTextInspectorView = form.elementTextInspectorView;
    m_elementImageInspectorView = form.elementImageInspectorView;

    // The page: a US Letter sheet, top-aligned in the scroll view.
    QWidget *document = form.templateDocumentView;
    // Direct children only: deleting a child deletes its own children too, so a list that included
    // them would delete them twice.
    qDeleteAll(document->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    document->resize(612, 792);
    // The document widget owns the view, and the view reports selection changes and moves back to
    // this controller as its delegate.
    m_templateView = new TLMCheckTemplateEditorCheckPrintingView(QRectF(0, 0, 612, 792), document);
    m_templateView->setDelegate(this);
    m_templateView->setTestMode(true);
    // The page starts without a template. setTemplate supplies one later.
    m_templateView->setCheckTemplate(nullptr);

    for (auto *field : {m_firstCheckPositionXField, m_firstCheckPositionYField, m_elementPositionXField,
                        m_elementPositionYField})
        field->setNumberFormat(TLMCheckTemplateEditorNumberFormat::position());
    for (auto *field : {m_checkWidthField, m_checkHeightField, m_elementWidthField, m_elementHeightField})
        field->setNumberFormat(TLMCheckTemplateEditorNumberFormat::size());
    m_checkSpacingField->setNumberFormat(TLMCheckTemplateEditorNumberFormat::spacing());
    m_checkSpacingStepper->setMinimum(0);
    m_checkQuantityField->setNumberFormat(TLMCheckTemplateEditorNumberFormat::quantity());
    const TLMCheckTemplateEditorNumberFormat quantity = TLMCheckTemplateEditorNumberFormat::quantity();
    // The stepper gets the field's own limits, so a quantity the field accepts is not clamped to
    // another number when syncPair copies it over.
    m_checkQuantityStepper->setRange(quantity.minimum, quantity.maximum);

    for (QComboBox *box : {m_checkFontSizeBox, m_elementFontSizeBox}) {
        // Without this, pressing Enter in an editable box would add the typed size to its list.
        box->setInsertPolicy(QComboBox::NoInsert);
        // A refused size names the box it was typed in.
        box->lineEdit()->setAccessibleName(box->accessibleName());
        for (int size : fontSizes())
            box->addItem(QString::number(size));
    }
    // A kind's number is its row in the form, so the order of the rows matters: inserting one in
    // the middle would renumber those after it.
    for (int kind = 0; kind < m_elementKindButton->count(); ++kind)
        m_elementKindButton->setItemData(kind, kind);
    // The scaling choices are numbered by row in the same way.
    for (int tag = 0; tag < m_elementImageScalingButton->count(); ++tag)
        m_elementImageScalingButton->setItemData(tag, tag);

    m_fontFamilies = QFontDatabase::families();
    std::sort(m_fontFamilies.begin(), m_fontFamilies.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // std::unique drops only neighbouring duplicates, so the sort has to come first. Names that
    // differ only in case are all kept.
    m_fontFamilies.erase(std::unique(m_fontFamilies.begin(), m_fontFamilies.end()), m_fontFamilies.end());
    populateTemplateUI();
    syncToolbarUI();
}

// Ties each control to the method that writes its value into the template. While m_populating is
// true the code itself is setting the controls, and the guarded handlers write nothing back.
void TLMCheckTemplateEditorController::connectActions()
{
    const auto onField = [this](TLMCheckTemplateEditorNumberTextField *field, auto action) {
        // editingFinished also comes when a field is left untouched. The modified flag tells
        // typing from text set by code, so a stored 12.34 shown as 12.3 is not overwritten by
        // merely tabbing through the field.
        connect(field, &QLineEdit::editingFinished, this, [this, field, action] {
            if (!m_populating && field->isModified()) {
                // Cleared before the action runs, so a second editingFinished raised during the
                // action finds nothing to do.
                field->setModified(false);
                (this->*action)(field);
            }
        });
        // A step is a change in itself, so it goes to the action without asking the modified flag.
        connect(field, &TLMCheckTemplateEditorNumberTextField::stepped, this,
                [this, field, action] { (this->*action)(field); });
    };
    const auto onStepper = [this](QDoubleSpinBox *stepper, auto action) {
        // valueChanged is emitted for setValue calls as well as for the user's clicks. Without the
        // guard, syncPair's update of the stepper would run the action again.
        connect(stepper, &QDoubleSpinBox::valueChanged, this, [this, stepper, action] {
            if (!m_populating)
                (this->*action)(stepper);
        });
    };
    using C = TLMCheckTemplateEditorController;
    onField(m_firstCheckPositionXField, &C::firstCheckPositionControl);
    onField(m_firstCheckPositionYField, &C::firstCheckPositionControl);
    onStepper(m_firstCheckPositionXStepper, &C::firstCheckPositionControl);
    onStepper(m_firstCheckPositionYStepper, &C::firstCheckPositionControl);
    onField(m_checkWidthField, &C::checkSizeControl);
    onField(m_checkHeightField, &C::checkSizeControl);
    onStepper(m_checkWidthStepper, &C::checkSizeControl);
    onStepper(m_checkHeightStepper, &C::checkSizeControl);
    onField(m_checkQuantityField, &C::checkQuantityControl);
    onStepper(m_checkQuantityStepper, &C::checkQuantityControl);
    onField(m_checkSpacingField, &C::checkSpacingControl);
    onStepper(m_checkSpacingStepper, &C::checkSpacingControl);
    onField(m_elementPositionXField, &C::elementPositionControl);
    onField(m_elementPositionYField, &C::elementPositionControl);
    onStepper(m_elementPositionXStepper, &C::elementPositionControl);
    onStepper(m_elementPositionYStepper, &C::elementPositionControl);
    onField(m_elementWidthField, &C::elementSizeControl);
    onField(m_elementHeightField, &C::elementSizeControl);
    onStepper(m_elementWidthStepper, &C::elementSizeControl);
    onStepper(m_elementHeightStepper, &C::elementSizeControl);

    const auto onChoice = [this](QComboBox *button, void (C::*action)()) {
        // activated is emitted only for a choice by the user, even of the row already current, and
        // not for setCurrentIndex.
        connect(button, &QComboBox::activated, this, [this, action] {
            if (!m_populating)
                (this->*action)();
        });
    };
    // The row is passed on because this pop-up mixes templates with commands, and templateButton
    // tells them apart by position.
    connect(m_templateButton, &QComboBox::activated, this, [this](int index) {
        if (!m_populating)
            templateButton(index);
    });
    onChoice(m_checkFontButton, &C::checkFontButton);
    onChoice(m_elementKindButton, &C::elementKindButton);
    onChoice(m_elementFontButton, &C::elementFontButton);
    onChoice(m_elementDateStyleButton, &C::elementDateStyleButton);
    onChoice(m_elementImageScalingButton, &C::elementImageScalingButton);
    onChoice(m_checkFontSizeBox, &C::checkFontSizeBox);
    onChoice(m_elementFontSizeBox, &C::elementFontSizeBox);
    // A size typed instead of picked arrives through the line edit, and both ways end in the same
    // method.
    connect(m_checkFontSizeBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!m_populating && m_checkFontSizeBox->lineEdit()->isModified()) {
            m_checkFontSizeBox->lineEdit()->setModified(false);
            checkFontSizeBox();
        }
    });
    connect(m_elementFontSizeBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!m_populating && m_elementFontSizeBox->lineEdit()->isModified()) {
            m_elementFontSizeBox->lineEdit()->setModified(false);
            elementFontSizeBox();
        }
    });
    connect(m_nameField, &QLineEdit::editingFinished, this, [this] {
        if (!m_populating && m_nameField->isModified()) {
            // The flag has to be down before nameField runs: its prompt takes the focus from the
            // field, which can raise editingFinished again.
            m_nameField->setModified(false);
            nameField();
        }
    });
    connect(m_elementTextField, &QLineEdit::editingFinished, this, [this] {
        if (!m_populating && m_elementTextField->isModified()) {
            m_elementTextField->setModified(false);
            elementTextField();
        }
    });
    connect(m_elementImageView, &TLMCheckTemplateEditorImageView::imageChanged, this, &C::elementImageView);
    connect(m_addButton, &QAbstractButton::clicked, this, &C::addElementButton);
    connect(m_addPageElementButton, &QAbstractButton::clicked, this, &C::addPageElementButton);
    connect(m_backwardButton, &QAbstractButton::clicked, this, &C::backwardButton);
    connect(m_forwardButton, &QAbstractButton::clicked, this, &C::forwardButton);
    connect(m_removeButton, &QAbstractButton::clicked, this, &C::removeButton);
    connect(m_doneButton, &QAbstractButton::clicked, this, &C::doneButton);
    // Escape would close the window without writing: Done is the only way out.
    m_window->installEventFilter(this);
}

// Blocks in exec until doneButton ends the dialog. The window is kept between runs, so its
// controls are filled again from the current template each time.
void TLMCheckTemplateEditorController::run()
{
    populateTemplateUI();
    // Centres the window on the part of the screen free of system bars. Without a screen it stays
    // where it was.
    if (const QScreen *screen = m_window->screen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_window->raise();
    m_window->exec();
}

// Makes a template the one being edited. Null is allowed and leaves the editor with none, as
// removeTemplate does before closing.
void TLMCheckTemplateEditorController::setTemplate(const TLMCheckDictionaryRef &checkTemplate)
{
    m_template = checkTemplate;
    // The selection holds elements of the previous template, so it is emptied before the view gets
    // the new one.
    m_templateView->setSelectedElements({});
    // The view is given a plain pointer, so m_template has to keep the template alive for as long
    // as the view shows it.
    m_templateView->setCheckTemplate(checkTemplate.get());
    m_templateView->repaint();
    populateTemplateUI();
    syncToolbarUI();
}

void TLMCheckTemplateEditorController::redisplay()
{
    // Only schedules a repaint, so several changes in a row are drawn once.
    m_templateView->update();
}

// Commits the text being typed and then checks that the number fields in use can be read. On false
// a field has been refused, and the caller must neither switch template nor write.
bool TLMCheckTemplateEditorController::endEditing()
{
    // The focused control takes its text first, as leaving it would.
    QWidget *focused = QApplication::focusWidget();
    if (focused && m_window->isAncestorOf(focused)) {
        // Emitting the signal by hand runs the same handler as leaving the field. An unmodified
        // field is left out, as its handler would ignore it anyway.
        if (auto *edit = qobject_cast<QLineEdit *>(focused); edit && edit->isModified())
            Q_EMIT edit->editingFinished();
    }
    for (auto *field : m_window->findChildren<TLMCheckTemplateEditorNumberTextField *>()) {
        // Fields that are disabled or sit in a hidden inspector are passed over, since the user
        // could not mend them. Visibility is asked relative to the window, so the answer does not
        // depend on the window itself being shown.
        if (!field->isEnabled() || !field->isVisibleTo(m_window))
            continue;
        QString why;
        if (!field->numberValue(&why)) {
            // The first unreadable field ends the check, so one refusal is reported at a time.
            ZARNRefuseFieldText(field, why);
            return false;
        }
    }
    // Reached only when no field was refused. It takes the keyboard away from the control that had
    // it.
    m_window->setFocus(Qt::OtherFocusReason);
    return true;
}

// The template pop-up

void TLMCheckTemplateEditorController::populateTemplateButton()
{
    // Emptying and refilling the list moves its current row, and the blocker keeps those changes
    // from being signalled.
    const QSignalBlocker blocker(m_templateButton);
    m_templateButton->clear();
    // Without a store the list is empty and the pop-up offers only its commands.
    const TLMCheckDictionaryList &templates = m_store ? m_store->userTemplates() : TLMCheckDictionaryList();
    for (const TLMCheckDictionaryRef &checkTemplate : templates)
        m_templateButton->addItem(checkTemplate->string(nameKey));
    // Three templates take rows 0 to 2, the separator row 3 and the commands rows 4 to 6.
    // templateButton finds the commands by counting back from the end, so a command added here
    // must be counted there too.
    m_templateButton->insertSeparator(m_templateButton->count());
    m_templateButton->addItem(TLMLocalized("New Template"));
    m_templateButton->addItem(TLMLocalized("Duplicate Template"));
    m_templateButton->addItem(TLMLocalized("Remove Template"));
    // indexOf gives -1 when no listed template is being edited, which leaves the pop-up with no
    // current row.
    m_templateButton->setCurrentIndex(int(templates.indexOf(m_template)));
}

// Gives null when there is no application template to start from, so callers have to test the
// result. The new template is not yet in any list.
TLMCheckDictionaryRef TLMCheckTemplateEditorController::newTemplate() const
{
    if (!m_store || m_store->applicationTemplates().isEmpty())
        return nullptr;
    // A deep copy keeps later edits out of the application's own template.
    TLMCheckDictionaryRef made = m_store->applicationTemplates().first()->deepCopy();
    // The copy brings the original's ID along, so it needs one of its own.
    made->setValue(QStringLiteral("ID"), QVCreateUUIDString());
    made->setValue(nameKey,
                   QVUniqueNameAmongNames(TLMLocalized("Untitled Template"), m_store->userTemplateNames()));
    return made;
}

// Needs a store. The callers refill the pop-up afterwards, so that the added template gets a row.
void TLMCheckTemplateEditorController::appendAndEdit(const TLMCheckDictionaryRef &checkTemplate)
{
    m_store->userTemplates().append(checkTemplate);
    setTemplate(checkTemplate);
}

// Handles a choice in the pop-up, which is either a template to edit or one of the three commands
// after the separator.
void TLMCheckTemplateEditorController::templateButton(int index)
{
    if (!m_store)
        return;
    if (!endEditing()) {
        // The pop-up goes back to the template being edited until the field is mended.
        populateTemplateButton();
        return;
    }
    const int n = m_templateButton->count();
    TLMCheckDictionaryList &templates = m_store->userTemplates();
    // The separator and three commands make up the last four rows. With 7 rows, 0 to 2 are
    // templates, 4 is New, 5 is Duplicate and 6 is Remove. Row 3, the separator, matches no
    // branch.
    if (index >= 0 && index < n - 4) {
        setTemplate(templates.value(index));
    } else if (index == n - 3) {
        if (TLMCheckDictionaryRef made = newTemplate())
            appendAndEdit(made);
    } else if (index == n - 2 && m_template) {
        // endEditing has already run, so the copy includes what was just typed. Only the ID and
        // the name differ from the original.
        TLMCheckDictionaryRef copy = m_template->deepCopy();
        copy->setValue(QStringLiteral("ID"), QVCreateUUIDString());
        copy->setValue(nameKey,
                       QVUniqueNameAmongNames(m_template->string(nameKey), m_store->userTemplateNames()));
        appendAndEdit(copy);
    } else if (index == n - 1 && m_template) {
        removeTemplate();
        return;
    }
    // Choosing a command made its row current, and refilling puts the pop-up back on the template
    // being edited.
    populateTemplateButton();
}

// Moves the editor to another template before the old one leaves the list. For the last template
// it asks whether to start a new one or to finish.
void TLMCheckTemplateEditorController::removeTemplate()
{
    TLMCheckDictionaryList &templates = m_store->userTemplates();
    // Holds the old template through the switch: setTemplate replaces m_template, and removeOne
    // still has to find the old one.
    const TLMCheckDictionaryRef old = m_template;
    // With a single template there is no neighbour to move to.
    if (templates.size() < 2) {
        QVPrompt prompt;
        prompt.statement =
            TLMLocalized("There aren't any more templates to manage.  Do you want to create a new one?");
        prompt.message = TLMLocalized("Click the New Template button to create a new template.  Click the "
                                      "Done button to close the template editor.");
        prompt.buttonTitles = {TLMLocalized("New Template"), TLMLocalized("Done")};
        prompt.returnButton = 0;
        prompt.parentWindow = nullptr;
        const qint64 answer = QVPromptUser(prompt);
        if (answer == 1) {
            // The view lets go of the template first, then the list drops it, and doneButton then
            // writes the list without it.
            setTemplate(nullptr);
            templates.removeOne(old);
            doneButton();
            return;
        }
        // Nobody could be asked: the template stays.
        if (answer != 0)
            return;
        if (TLMCheckDictionaryRef made = newTemplate())
            appendAndEdit(made);
        // The new template was added first and is already on the page, so the old one can go
        // without the editor pointing at it.
        templates.removeOne(old);
        populateTemplateButton();
        return;
    }
    const qsizetype k = templates.indexOf(old);
    const qsizetype count = templates.size();
    // The next template takes over, or the one before when the last is removed. Of A, B and C,
    // removing A (k = 0) goes to index 1, which is B, and removing C (k = 2) goes to index 3 - 2 =
    // 1, again B.
    setTemplate(k >= 0 && k < count - 1 ? templates.at(k + 1) : templates.at(count - 2));
    // Removed only after the switch, because the indexes above count the list with the old
    // template still in it.
    templates.removeOne(old);
    populateTemplateButton();
}

void TLMCheckTemplateEditorController::nameField()
{
    if (!m_template)
        return;
    const QString text = m_nameField->text();
    // An empty name is not stored: the field goes back to the template's present one.
    if (text.isEmpty()) {
        m_nameField->setText(m_template->string(nameKey));
        return;
    }
    const TLMCheckDictionary *self = m_template.get();
    // The name must be free in all three lists, although the pop-up shows only the user templates.
    if (m_store && (listHoldsName(m_store->userTemplates(), text, self) ||
                    listHoldsName(m_store->customTemplates(), text, self) ||
                    listHoldsName(m_store->applicationTemplates(), text, self))) {
        // The old name is put back before the prompt opens. setText also clears the modified flag,
        // so losing the focus to the prompt does not start this check again.
        m_nameField->setText(m_template->string(nameKey));
        QVPrompt prompt;
        prompt.statement = TLMLocalized("Another template already has the name \"%1\".").arg(text);
        prompt.message =
            TLMLocalized("Try another name or first removing the template with the name you'd like to use.");
        prompt.buttonTitles = {TLMLocalized("OK")};
        prompt.returnButton = 0;
        QVPromptUser(prompt);
        // The prompt had the focus, and the field gets it back for another try.
        m_nameField->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_template->setValue(nameKey, text);
    // The pop-up shows the templates' names, so a rename has to refill it.
    populateTemplateButton();
}

// Reading the fields

std::optional<double>
TLMCheckTemplateEditorController::readField(TLMCheckTemplateEditorNumberTextField *field)
{
    // An empty result means the text was refused and the reason has been shown on the field. A
    // readable value also clears a refusal left from an earlier try.
    QString why;
    const std::optional<double> value = field->numberValue(&why);
    if (!value)
        ZARNRefuseFieldText(field, why);
    else
        ZARNClearFieldRefusal(field);
    return value;
}

// The box is not a number field, so its text goes through the size format directly. Any size that
// format accepts is taken, whether or not it is in the list.
std::optional<double> TLMCheckTemplateEditorController::readSizeBox(QComboBox *box)
{
    QString why;
    const std::optional<double> value =
        TLMCheckTemplateEditorNumberFormat::size().value(box->currentText(), &why);
    if (!value)
        ZARNRefuseFieldText(box->lineEdit(), why);
    else
        ZARNClearFieldRefusal(box->lineEdit());
    return value;
}

// Brings a field and its stepper to the same number, with the one that was changed leading. An
// empty result means the field's text was refused; the stepper then keeps its value and the caller
// must not write to the template.
std::optional<double> TLMCheckTemplateEditorController::syncPair(QObject *sender,
                                                                 TLMCheckTemplateEditorNumberTextField *field,
                                                                 QDoubleSpinBox *stepper, bool integral)
{
    // Setting one control signals a change as if the user had made it, and the flag mutes that.
    // The earlier state is saved and put back, so a call made while the controls are being filled
    // does not end the muting early.
    const bool populating = std::exchange(m_populating, true);
    std::optional<double> value;
    if (sender == stepper) {
        // An integral pair is rounded here, so a stepper at 2.6 gives 3.
        value = integral ? std::round(stepper->value()) : stepper->value();
        field->setNumberValue(*value);
        // Stepping replaces whatever unreadable text the field held, so its refusal no longer
        // applies.
        ZARNClearFieldRefusal(field);
    } else if ((value = readField(field))) {
        // A spin box rounds to its decimals and clamps to its range, so the value returned is the
        // one read from the field and not the stepper's.
        stepper->setValue(*value);
    }
    m_populating = populating;
    return value;
}

// The template's controls. The dimension not being changed keeps its stored value exactly: the fields
// show numbers rounded to a tenth.

void TLMCheckTemplateEditorController::firstCheckPositionControl(QObject *sender)
{
    if (!m_template)
        return;
    // Any sender other than the two x controls is taken as y, so only the four position controls
    // may be connected here.
    const bool x = sender == m_firstCheckPositionXField || sender == m_firstCheckPositionXStepper;
    const std::optional<double> value =
        x ? syncPair(sender, m_firstCheckPositionXField, m_firstCheckPositionXStepper)
          : syncPair(sender, m_firstCheckPositionYField, m_firstCheckPositionYStepper);
    if (!value)
        return;
    // Read from the template and not from the other field: with (36.25, 500) stored, a new y of
    // 510 gives (36.25, 510) although the x field shows only a tenth.
    const QPointF stored = m_template->point(QStringLiteral("First Check Position"));
    m_template->setValue(QStringLiteral("First Check Position"),
                         x ? pointText(*value, stored.y()) : pointText(stored.x(), *value));
    redisplay();
}

void TLMCheckTemplateEditorController::checkSizeControl(QObject *sender)
{
    if (!m_template)
        return;
    const bool width = sender == m_checkWidthField || sender == m_checkWidthStepper;
    const std::optional<double> value = width ? syncPair(sender, m_checkWidthField, m_checkWidthStepper)
                                              : syncPair(sender, m_checkHeightField, m_checkHeightStepper);
    if (!value)
        return;
    // Width and height follow the same rule: the one not being changed comes from the template.
    const QSizeF stored = m_template->size(QStringLiteral("Check Size"));
    m_template->setValue(QStringLiteral("Check Size"),
                         width ? pointText(*value, stored.height()) : pointText(stored.width(), *value));
    redisplay();
}

void TLMCheckTemplateEditorController::checkQuantityControl(QObject *sender)
{
    if (!m_template)
        return;
    // Whole checks from one up only: the print divides the entries by this number.
    if (const std::optional<double> value =
            syncPair(sender, m_checkQuantityField, m_checkQuantityStepper, true)) {
        // The spin box works in doubles, and llround makes the count an integer before it is
        // stored.
        m_template->setValue(QStringLiteral("Checks Down"), qint64(std::llround(*value)));
        redisplay();
    }
}

void TLMCheckTemplateEditorController::checkSpacingControl(QObject *sender)
{
    if (!m_template)
        return;
    // The spacing is a single number, so there is no second value to carry over.
    if (const std::optional<double> value = syncPair(sender, m_checkSpacingField, m_checkSpacingStepper)) {
        m_template->setValue(QStringLiteral("Vertical Spacing"), *value);
        redisplay();
    }
}

void TLMCheckTemplateEditorController::checkFontButton()
{
    // An index of -1 means that no font is chosen, and the stored name is then left alone.
    if (!m_template || m_checkFontButton->currentIndex() < 0)
        return;
    m_template->setValue(QStringLiteral("Font Name"), m_checkFontButton->currentText());
    redisplay();
}

void TLMCheckTemplateEditorController::checkFontSizeBox()
{
    if (!m_template)
        return;
    // A refused text leaves the stored size as it was, and nothing is redrawn.
    if (const std::optional<double> value = readSizeBox(m_checkFontSizeBox)) {
        m_template->setValue(QStringLiteral("Font Size"), *value);
        redisplay();
    }
}

// Done

void TLMCheckTemplateEditorController::doneButton()
{
    // An unreadable field stops everything: nothing is written and the window stays open.
    if (!endEditing())
        return;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // Errors left from earlier work are dropped, so that what is displayed below comes from this
    // write.
    errors.removeAllErrors();
    errors.beginInvisibleErrorScope();
    // A missing store counts as a failed write.
    const bool written = m_store && m_store->writeUserTemplates();
    errors.endErrorScope();
    if (!written)
        errors.displayErrorsForParentWindow(nullptr);
    // Ends the exec call in run with the result 1. This happens after a failed write too: the
    // errors are shown, and the window closes all the same.
    m_window->done(1);
    m_window->hide();
}

// Returning true keeps an event from the window. Everything except the Escape key and a close
// request is passed on.
bool TLMCheckTemplateEditorController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    // There is no cancel: Escape does nothing, and closing the window is Done.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    if (event->type() == QEvent::Close) {
        // The close request is turned down because doneButton decides: if a field cannot be read,
        // the window has to stay.
        event->ignore();
        doneButton();
        return true;
    }
    return false;
}
