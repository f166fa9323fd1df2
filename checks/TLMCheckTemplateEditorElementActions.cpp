// The template editor's inspector: filling it from the template and the selected element, the
// element's controls, and the commands that add, reorder and remove elements.

#include "checks/TLMCheckTemplateEditorController.h"

#include "checks/TLMCheckTemplateEditorElementEdits.h"
#include "checks/TLMCheckTemplateEditorImageView.h"
#include "checks/TLMCheckTemplateEditorNumberTextField.h"
#include "foundation/numbers/QVGeometry.h"
#include "foundation/text/TLMLocalized.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Data runs in a circle here: populateTemplateUI reads the template and the view's selection into
// the controls, and a control's action reads its value back, stores it in the selected element and
// redraws the page. The selection lives in the view, and the element actions work on its first
// element. The commands instead take a list from the template, change it and set it back, with
// selectionListKey telling check elements from page elements. While the controls are being filled,
// m_populating is set, so that filling them does not count as an edit. After a command,
// syncToolbarUI has to run again, since the enabled buttons depend on both the selection and the
// list order.
const QString positionKey = QStringLiteral("Position");
const QString sizeKey = QStringLiteral("Size");
const QString dataKey = QStringLiteral("Data");

// Positions and sizes are both stored as text in the form QVStringFromSize gives, so a position
// goes through a QSizeF as well; point() and size() read it back.
QString pairText(double a, double b)
{
    return QVStringFromSize(QSizeF(a, b));
}

// The case of the stored kind does not matter here, so an element with "image" gets the same
// inspector parts as one with "Image".
bool isKind(const TLMCheckDictionary &element, const QString &kind)
{
    return element.string(QStringLiteral("Kind")).compare(kind, Qt::CaseInsensitive) == 0;
}

QImage blankImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from its size alone has undefined pixels, so it must be filled before use.
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// Filling the window

void TLMCheckTemplateEditorController::fillFontButton(QComboBox *button, const QString &family,
                                                      bool withTemplateFont)
{
    // Clearing and adding items changes the current index, which makes the combo box send signals;
    // populateTemplateUI has m_populating set around this call.
    button->clear();
    button->addItems(m_fontFamilies);
    if (withTemplateFont) {
        // The separator takes an index of its own. With 3 families they are 0 to 2, the separator
        // is 3 and "Use Template Font" is 4, always the last; elementFontButton counts on this
        // order.
        button->insertSeparator(button->count());
        button->addItem(TLMLocalized("Use Template Font"));
    }
    // An empty family and one that is not in m_fontFamilies both give -1. An element's button then
    // shows "Use Template Font" and the template's button the system's general font; this only
    // sets what is shown and stores nothing.
    const int index = family.isEmpty() ? -1 : int(m_fontFamilies.indexOf(family));
    if (index >= 0)
        button->setCurrentIndex(index);
    else if (withTemplateFont)
        button->setCurrentIndex(button->count() - 1);
    else
        button->setCurrentIndex(
            int(m_fontFamilies.indexOf(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family())));
}

// Refills every part from the stored values: first the template's controls, then the inspector
// parts that suit the selected element's kind. It can be called at any time, with or without a
// template or a selection.
void TLMCheckTemplateEditorController::populateTemplateUI()
{
    // The former value is kept and put back at the end, rather than plain false, so that a call
    // made while another filling is under way does not end that one's protection early.
    const bool populating = std::exchange(m_populating, true);
    populateTemplateButton();
    const QList<QWidget *> templateControls{m_nameField,
                                            m_firstCheckPositionXField,
                                            m_firstCheckPositionYField,
                                            m_checkWidthField,
                                            m_checkHeightField,
                                            m_checkQuantityField,
                                            m_checkSpacingField,
                                            m_checkFontSizeBox,
                                            m_firstCheckPositionXStepper,
                                            m_firstCheckPositionYStepper,
                                            m_checkWidthStepper,
                                            m_checkHeightStepper,
                                            m_checkQuantityStepper,
                                            m_checkSpacingStepper,
                                            m_checkFontButton};
    for (QWidget *control : templateControls)
        control->setEnabled(m_template != nullptr);
    if (!m_template) {
        // Only the texts are emptied. The steppers and the font button keep their last values, but
        // they were disabled above.
        for (QLineEdit *field :
             {m_nameField, static_cast<QLineEdit *>(m_firstCheckPositionXField),
              static_cast<QLineEdit *>(m_firstCheckPositionYField),
              static_cast<QLineEdit *>(m_checkWidthField), static_cast<QLineEdit *>(m_checkHeightField),
              static_cast<QLineEdit *>(m_checkQuantityField), static_cast<QLineEdit *>(m_checkSpacingField)})
            field->clear();
        m_checkFontSizeBox->setCurrentIndex(-1);
        m_checkFontSizeBox->setEditText(QString());
    } else {
        const TLMCheckDictionary &t = *m_template;
        m_nameField->setText(t.string(QStringLiteral("Name")));
        const QPointF first = t.point(QStringLiteral("First Check Position"));
        const QSizeF check = t.size(QStringLiteral("Check Size"));
        const double quantity = t.number(QStringLiteral("Checks Down"));
        const double spacing = t.number(QStringLiteral("Vertical Spacing"));
        m_firstCheckPositionXField->setNumberValue(first.x());
        m_firstCheckPositionYField->setNumberValue(first.y());
        m_checkWidthField->setNumberValue(check.width());
        m_checkHeightField->setNumberValue(check.height());
        // The number of checks is shown whole: a stored 3.7 gives 3 in both the field and the
        // stepper, while the template keeps 3.7 until the user edits it.
        m_checkQuantityField->setNumberValue(std::trunc(quantity));
        m_checkSpacingField->setNumberValue(spacing);
        m_firstCheckPositionXStepper->setValue(first.x());
        m_firstCheckPositionYStepper->setValue(first.y());
        m_checkWidthStepper->setValue(check.width());
        m_checkHeightStepper->setValue(check.height());
        m_checkQuantityStepper->setValue(std::trunc(quantity));
        m_checkSpacingStepper->setValue(spacing);
        fillFontButton(m_checkFontButton, t.string(QStringLiteral("Font Name")), false);
        // A template without a "Font Size" shows 13. This text must be set before the element part
        // below, which borrows it for elements without a size of their own.
        m_checkFontSizeBox->setEditText(
            TLMCheckTemplateEditorNumberFormat::size().text(t.number(QStringLiteral("Font Size"), 13)));
    }

    const TLMCheckDictionaryList &selection = m_templateView->selectedElements();
    if (selection.isEmpty()) {
        for (QWidget *part : {m_elementInspectorView, m_elementFontInspectorView, m_elementDateInspectorView,
                              m_elementTextInspectorView, m_elementImageInspectorView})
            part->hide();
    } else if (selection.size() == 1) {
        const TLMCheckDictionary &element = *selection.first();
        m_elementInspectorView->show();
        // findData gives -1 when no item carries the kind's number, and the pop-up then shows no
        // choice.
        m_elementKindButton->setCurrentIndex(
            m_elementKindButton->findData(TLMCheckElementKindNumber(element.string(QStringLiteral("Kind")))));
        const QPointF position = element.point(positionKey);
        const QSizeF size = element.size(sizeKey);
        m_elementPositionXField->setNumberValue(position.x());
        m_elementPositionYField->setNumberValue(position.y());
        m_elementPositionXStepper->setValue(position.x());
        m_elementPositionYStepper->setValue(position.y());
        m_elementWidthStepper->setValue(size.width());
        m_elementHeightStepper->setValue(size.height());
        // The fields show whole points while the steppers are given the stored size: a width of
        // 100.6 reads 100 in the field. elementSizeControl therefore takes the other dimension
        // from the element and not from its field.
        m_elementWidthField->setNumberValue(std::trunc(size.width()));
        m_elementHeightField->setNumberValue(std::trunc(size.height()));
        // All four parts are hidden first and then shown by kind, so that nothing is left over
        // from the element shown before. A Date element ends with the font and date parts, an
        // Image element with the image part alone.
        for (QWidget *part : {m_elementFontInspectorView, m_elementDateInspectorView,
                              m_elementTextInspectorView, m_elementImageInspectorView})
            part->hide();
        const bool image = isKind(element, QStringLiteral("Image"));
        if (!image) {
            fillFontButton(m_elementFontButton, element.string(QStringLiteral("Font Name")), true);
            // An element without its own size shows the template's, taken from the box filled
            // above. Nothing is stored, so the element goes on following the template until a size
            // is entered.
            m_elementFontSizeBox->setEditText(element.contains(QStringLiteral("Font Size"))
                                                  ? TLMCheckTemplateEditorNumberFormat::size().text(
                                                        element.number(QStringLiteral("Font Size")))
                                                  : m_checkFontSizeBox->currentText());
            m_elementFontInspectorView->show();
        }
        if (isKind(element, QStringLiteral("Date"))) {
            // The pop-up follows the element: its first item for "Short" or no style.
            const bool isLong = element.string(QStringLiteral("Date Style"))
                                    .compare(QStringLiteral("Long"), Qt::CaseInsensitive) == 0;
            m_elementDateStyleButton->setCurrentIndex(isLong ? 1 : 0);
            m_elementDateInspectorView->show();
        }
        if (isKind(element, QStringLiteral("Text"))) {
            m_elementTextField->setText(element.value(dataKey).toString());
            m_elementTextInspectorView->show();
        }
        if (image) {
            const QVariant data = element.value(dataKey);
            // The data may be text or missing, for instance, so its type is checked first;
            // anything but a QImage empties the image view.
            m_elementImageView->setImage(
                data.typeId() == QMetaType::QImage ? QList<QImage>{data.value<QImage>()} : QList<QImage>{});
            // Without a scaling the picture is drawn proportionally, and the pop-up says so.
            const QString scaling = element.string(QStringLiteral("Image Scaling"));
            // The tags are the positions in the list of scalings in elementImageScalingButton: 0
            // None, 1 Proportional, 2 Stretched. A scaling that matches neither comparison below
            // also keeps 1.
            int tag = 1;
            if (scaling.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0)
                tag = 0;
            else if (scaling.compare(QStringLiteral("Stretched"), Qt::CaseInsensitive) == 0)
                tag = 2;
            m_elementImageScalingButton->setCurrentIndex(m_elementImageScalingButton->findData(tag));
            m_elementImageInspectorView->show();
        }
        // Must come after the parts are shown or hidden, since only the shown ones are given a
        // place.
        stackInspector();
    }
    m_populating = populating;
}

// Moves the shown parts directly under one another below the common element part, leaving no gap
// for the hidden ones.
void TLMCheckTemplateEditorController::stackInspector()
{
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a part at y 10 with
    // height 80 has bottom 89, and the next one starts at 90.
    int top = m_elementInspectorView->geometry().bottom() + 1;
    for (QWidget *part : {m_elementFontInspectorView, m_elementDateInspectorView, m_elementTextInspectorView,
                          m_elementImageInspectorView}) {
        // isHidden() tells whether the part itself was hidden. isVisible() would be false for all
        // of them while the window is not yet on screen, and nothing would be placed.
        if (part->isHidden())
            continue;
        part->move(m_elementInspectorView->x(), top);
        top += part->height();
    }
}

// Only the first selected element is looked up, so the selection is taken to lie in one list. With
// no template, no selection or an element not among the check elements, the answer is the page
// elements; callers that need a real selection must check for it themselves.
QString TLMCheckTemplateEditorController::selectionListKey() const
{
    const TLMCheckDictionaryList &selection = m_templateView->selectedElements();
    if (m_template && !selection.isEmpty() &&
        m_template->elements(TLMCheckDictionary::checkElementsKey).contains(selection.first()))
        return TLMCheckDictionary::checkElementsKey;
    return TLMCheckDictionary::pageElementsKey;
}

// The indexes come in the order of selection, not of the list, and a selected element that is not
// in the list is left out. The list must be the one selectionListKey names.
QList<int> TLMCheckTemplateEditorController::selectionIndexes(const TLMCheckDictionaryList &list) const
{
    QList<int> indexes;
    for (const TLMCheckDictionaryRef &element : m_templateView->selectedElements())
        if (const qsizetype index = list.indexOf(element); index >= 0)
            indexes.append(int(index));
    return indexes;
}

void TLMCheckTemplateEditorController::syncToolbarUI()
{
    const bool editing = m_template != nullptr;
    m_addButton->setEnabled(editing);
    m_addPageElementButton->setEnabled(editing);
    if (!editing || m_templateView->selectedElements().isEmpty()) {
        m_removeButton->setEnabled(false);
        m_backwardButton->setEnabled(false);
        m_forwardButton->setEnabled(false);
        return;
    }
    const TLMCheckDictionaryList list = m_template->elements(selectionListKey());
    const QList<int> selected = selectionIndexes(list);
    m_removeButton->setEnabled(true);
    // The arrow buttons ask the same question the move itself depends on: is there a place to
    // start from? Without one the button is disabled, so the user cannot press it to no effect.
    m_backwardButton->setEnabled(TLMBackwardMoveStart(selected).has_value());
    m_forwardButton->setEnabled(TLMForwardMoveStart(selected, int(list.size())).has_value());
}

// The selection decides both the inspector's contents and which buttons are enabled, so both are
// brought up to date.
void TLMCheckTemplateEditorController::checkTemplateEditorCheckPrintingViewSelectionDidChange(
    TLMCheckTemplateEditorCheckPrintingView &)
{
    populateTemplateUI();
    syncToolbarUI();
}

// A move changes the positions shown but neither the selection nor the list order, so the buttons
// need no update.
void TLMCheckTemplateEditorController::checkTemplateEditorCheckPrintingViewSelectionDidMove(
    TLMCheckTemplateEditorCheckPrintingView &)
{
    populateTemplateUI();
}

// The element's controls

TLMCheckDictionaryRef TLMCheckTemplateEditorController::selectedElement() const
{
    // Gives the element object itself, shared with the template's list, so a value set on it
    // changes the template at once without writing the list back. Null means nothing is selected,
    // and the callers then return without a change.
    const TLMCheckDictionaryList &selection = m_templateView->selectedElements();
    return selection.isEmpty() ? nullptr : selection.first();
}

void TLMCheckTemplateEditorController::elementKindButton()
{
    const TLMCheckDictionaryRef element = selectedElement();
    const int tag = m_elementKindButton->currentData().toInt();
    // The tag is used as an index into the list of kinds, so it is checked against both ends
    // first.
    if (!element || tag < 0 || tag >= TLMCheckElementKinds().size())
        return;
    // When the kind really changes, the inspector is refilled because another kind shows other
    // parts, and the page is drawn again.
    if (TLMChangeCheckElementKind(*element, TLMCheckElementKinds().at(tag))) {
        populateTemplateUI();
        redisplay();
    }
}

void TLMCheckTemplateEditorController::elementPositionControl(QObject *sender)
{
    const TLMCheckDictionaryRef element = selectedElement();
    if (!element)
        return;
    // A sender that is neither of the x controls is taken as one for y.
    const bool x = sender == m_elementPositionXField || sender == m_elementPositionXStepper;
    const std::optional<double> value =
        x ? syncPair(sender, m_elementPositionXField, m_elementPositionXStepper)
          : syncPair(sender, m_elementPositionYField, m_elementPositionYStepper);
    // syncPair gives nothing for text that does not read, and the stored position then stays as it
    // was.
    if (!value)
        return;
    const QPointF stored = element->point(positionKey);
    // Position is one text for both coordinates, so the other one is read from the element and
    // written back with it: with (20, 35) stored and x set to 50, the result is (50, 35).
    element->setValue(positionKey, x ? pairText(*value, stored.y()) : pairText(stored.x(), *value));
    redisplay();
}

void TLMCheckTemplateEditorController::elementSizeControl(QObject *sender)
{
    const TLMCheckDictionaryRef element = selectedElement();
    if (!element)
        return;
    const bool width = sender == m_elementWidthField || sender == m_elementWidthStepper;
    const std::optional<double> value = width
                                            ? syncPair(sender, m_elementWidthField, m_elementWidthStepper)
                                            : syncPair(sender, m_elementHeightField, m_elementHeightStepper);
    if (!value)
        return;
    // The other dimension keeps its exact size: its field shows it cut to whole points.
    const QSizeF stored = element->size(sizeKey);
    // With 100.6 by 20 stored and the height set to 30, this writes 100.6 by 30; taking the width
    // from its field would have cut it to 100.
    element->setValue(sizeKey, width ? pairText(*value, stored.height()) : pairText(stored.width(), *value));
    redisplay();
}

void TLMCheckTemplateEditorController::elementFontButton()
{
    const TLMCheckDictionaryRef element = selectedElement();
    if (!element)
        return;
    const int index = m_elementFontButton->currentIndex();
    // The last item is "Use Template Font". Choosing it removes the key instead of storing a name,
    // because a missing "Font Name" is what makes fillFontButton show that item again. The test
    // below lets only real families through, not the separator.
    if (index == m_elementFontButton->count() - 1)
        element->removeValue(QStringLiteral("Font Name"));
    else if (index >= 0 && index < m_fontFamilies.size())
        element->setValue(QStringLiteral("Font Name"), m_elementFontButton->currentText());
    redisplay();
}

void TLMCheckTemplateEditorController::elementFontSizeBox()
{
    const TLMCheckDictionaryRef element = selectedElement();
    if (!element)
        return;
    // A size that does not read leaves the element alone, and with it any "Font Size" it had or
    // lacked.
    if (const std::optional<double> value = readSizeBox(m_elementFontSizeBox)) {
        element->setValue(QStringLiteral("Font Size"), *value);
        redisplay();
    }
}

void TLMCheckTemplateEditorController::elementDateStyleButton()
{
    if (const TLMCheckDictionaryRef element = selectedElement()) {
        // The index is the meaning here: the first item is Short and the second Long, the same
        // order populateTemplateUI uses to set the pop-up.
        element->setValue(QStringLiteral("Date Style"), m_elementDateStyleButton->currentIndex() == 0
                                                            ? QStringLiteral("Short")
                                                            : QStringLiteral("Long"));
        redisplay();
    }
}

void TLMCheckTemplateEditorController::elementTextField()
{
    if (const TLMCheckDictionaryRef element = selectedElement()) {
        element->setValue(dataKey, m_elementTextField->text());
        redisplay();
    }
}

void TLMCheckTemplateEditorController::elementImageView()
{
    if (const TLMCheckDictionaryRef element = selectedElement()) {
        const QImage image = m_elementImageView->firstImage();
        // When the view holds no image, a transparent one of 100 by 100 pixels is stored, so that
        // the element's data remains a QImage.
        element->setValue(dataKey, image.isNull() ? blankImage(100) : image);
        redisplay();
    }
}

void TLMCheckTemplateEditorController::elementImageScalingButton()
{
    // The order is tied to the pop-up's item tags and to the numbers populateTemplateUI picks;
    // change one and the others must follow.
    static const QStringList scalings{QStringLiteral("None"), QStringLiteral("Proportional"),
                                      QStringLiteral("Stretched")};
    const TLMCheckDictionaryRef element = selectedElement();
    const int tag = m_elementImageScalingButton->currentData().toInt();
    if (!element || tag < 0 || tag >= scalings.size())
        return;
    element->setValue(QStringLiteral("Image Scaling"), scalings.at(tag));
    redisplay();
}

// The element commands

void TLMCheckTemplateEditorController::addElementButton()
{
    if (!m_template)
        return;
    const QSizeF check = m_template->size(QStringLiteral("Check Size"));
    auto element = std::make_shared<TLMCheckDictionary>();
    element->setValue(QStringLiteral("Kind"), QStringLiteral("Amount"));
    // Centres the new 100 by 20 element on the check by taking off half its size: on a check of
    // 432 by 180 it lands at (166, 80).
    element->setValue(positionKey, pairText(check.width() / 2 - 50, check.height() / 2 - 10));
    element->setValue(sizeKey, pairText(100, 20));
    // The element must be in the template's list before it is selected, since selectionListKey and
    // selectionIndexes look the selection up there.
    m_template->setElements(TLMCheckDictionary::checkElementsKey,
                            m_template->elements(TLMCheckDictionary::checkElementsKey) << element);
    m_templateView->setSelectedElements({element});
    syncToolbarUI();
}

void TLMCheckTemplateEditorController::addPageElementButton()
{
    if (!m_template)
        return;
    const QSizeF paper = m_template->size(QStringLiteral("Paper Size"));
    auto element = std::make_shared<TLMCheckDictionary>();
    element->setValue(QStringLiteral("Kind"), QStringLiteral("Text"));
    // Centred like a check element, but on the whole paper: on 612 by 792 the position is (256,
    // 386).
    element->setValue(positionKey, pairText(paper.width() / 2 - 50, paper.height() / 2 - 10));
    element->setValue(sizeKey, pairText(100, 20));
    // A Text element draws its own data, so it starts with some words that can be seen on the page
    // and edited in the inspector.
    element->setValue(dataKey, TLMLocalized("Hi there!"));
    m_template->setElements(TLMCheckDictionary::pageElementsKey,
                            m_template->elements(TLMCheckDictionary::pageElementsKey) << element);
    m_templateView->setSelectedElements({element});
    syncToolbarUI();
}

void TLMCheckTemplateEditorController::backwardButton()
{
    if (!m_template)
        return;
    const QString key = selectionListKey();
    TLMCheckDictionaryList list = m_template->elements(key);
    // The move works on the local list, which is set back only if something moved. The selection
    // holds elements and not indexes, so it still fits after the reordering.
    if (TLMMoveElementsBackward(list, selectionIndexes(list)))
        m_template->setElements(key, list);
    redisplay();
    syncToolbarUI();
}

void TLMCheckTemplateEditorController::forwardButton()
{
    if (!m_template)
        return;
    const QString key = selectionListKey();
    TLMCheckDictionaryList list = m_template->elements(key);
    if (TLMMoveElementsForward(list, selectionIndexes(list)))
        m_template->setElements(key, list);
    redisplay();
    // Having moved, the selection may have reached the end of its list or left the start, so both
    // arrow buttons are worked out again.
    syncToolbarUI();
}

void TLMCheckTemplateEditorController::removeButton()
{
    if (!m_template)
        return;
    // The key must be found while the selection still exists; once it is cleared, selectionListKey
    // would answer with the page elements whatever was selected.
    const QString key = selectionListKey();
    TLMCheckDictionaryList list = m_template->elements(key);
    // Elements are removed by identity and not by index, so earlier removals cannot shift later
    // ones. One that is not in this list is passed over.
    for (const TLMCheckDictionaryRef &element : m_templateView->selectedElements())
        list.removeOne(element);
    m_template->setElements(key, list);
    // The list is already set when the selection goes. The calls below then draw the page without
    // the elements, disable the remove and arrow buttons and hide the element inspector.
    m_templateView->clearSelectionQuietly();
    redisplay();
    syncToolbarUI();
    populateTemplateUI();
}
