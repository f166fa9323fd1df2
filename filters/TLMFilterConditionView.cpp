/*
 * Shows one filter condition as a row of controls and writes the edits back into the shared
 * condition object. refreshUI builds the row from the condition: category and comparison popups,
 * an input whose kind follows from the comparison's tag, then the remove and add buttons. The
 * controls carry tags by which conditionUI routes their actions, after which it tells the group. A
 * category or comparison that needs another kind of input converts the stored data and rebuilds
 * the row; other edits leave the controls in place. The data is text throughout, be it words, an
 * amount, a count, a date number or two of them joined by a comma.
 */
#include "filters/TLMFilterConditionView.h"

#include "filters/TLMFilterEditorHosts.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVLenientNumbers.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterCondition.h"
#include "model/filters/TLMFilterConditionTags.h"
#include "model/formatters/TLMNumberFormatter.h"
#include "widgets/buttons/QVNSButtonAdditions.h"
#include "widgets/buttons/ZARNPopUpButton.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/text/ZARNChiseledTextField.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// The dynamic property that holds a plain Qt control's tag; the date picker has a tag of its own,
// and tagOf reads either.
constexpr const char *tagProperty = "tag";
constexpr int popUpWidth = 160;
constexpr int popUpHeight = 24;
constexpr int fieldHeight = 19;
constexpr int countFieldWidth = 48;
constexpr int smallButtonSize = 23;

// The row's design counts y up from its bottom edge; Qt counts down from its top.
QRect rowRect(int x, int y, int width, int height)
{
    return QRect(x, TLMFilterConditionView::rowHeight - y - height, width, height);
}

QString text(const char *source)
{
    // The titles come from tables as C strings, so they are looked up in the row's translation
    // context by hand.
    return QCoreApplication::translate("TLMFilterConditionView", source);
}

QFont smallFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(font.pointSizeF() - 2);
    return font;
}

// The menu has no parent yet: makePopUp hands it to its button, and a caller that does anything
// else with it has to delete it.
QMenu *menuOf(std::span<const TLMFilterConditionMenuItem> items)
{
    auto *menu = new QMenu();
    for (const TLMFilterConditionMenuItem &item : items) {
        QAction *action = item.isSeparator() ? menu->addSeparator() : menu->addAction(text(item.title));
        ZARNNSMenuAdditions::setTag(action, item.tag);
    }
    return menu;
}

QString todaysDateNumberText()
{
    return QString::number(QVNSDateAdditions::dateNumber(QVCurrentDate()));
}

// Amounts are stored with two decimals, "," grouping and "." as the decimal point, whatever the
// user's locale.
TLMNumberFormatter amountFormatter()
{
    TLMNumberFormatter formatter;
    formatter.setNumberStyle(QVNumberFormatter::DecimalStyle);
    formatter.setPositiveFormat(QStringLiteral("#,##0.00"));
    formatter.setZeroSymbol(QStringLiteral("0.00"));
    formatter.setDefaultObjectValue(0.0);
    return formatter;
}

// The amount of typed or stored text; 0 for text that is no amount.
double amountOf(const QString &typed)
{
    QVariant value;
    if (!amountFormatter().getObjectValue(&value, typed, nullptr) || !value.isValid())
        return 0;
    // A number that is infinite or not a number counts as 0 too.
    bool ok = false;
    const double amount = value.toDouble(&ok);
    return ok && std::isfinite(amount) ? amount : 0;
}

QString amountText(double amount)
{
    // By this format 1234.5 reads "1,234.50" and 0 reads "0.00".
    return amountFormatter().stringForObjectValue(amount);
}

QDateTime dateOfNumberText(const QString &number)
{
    return QVNSDateAdditions::dateWithDateNumber(QVLenientIntValue(number));
}

QString dateNumberText(const ZARNTextDatePicker *picker)
{
    // A missing picker gives "0" and not an empty text, so a pair of dates has a number on both
    // sides of its comma.
    return QString::number(picker ? QVNSDateAdditions::dateNumber(picker->dateValue()) : 0);
}

} // namespace

TLMFilterConditionView::TLMFilterConditionView(const QRect &frame,
                                               std::shared_ptr<TLMFilterCondition> condition,
                                               TLMFilterConditionRowHost *groupView, QWidget *parent)
    : QWidget(parent), shown(std::move(condition)), groupView(groupView)
{
    setObjectName(QStringLiteral("filterConditionView"));
    setGeometry(frame);
    refreshUI();
}

void TLMFilterConditionView::setCondition(std::shared_ptr<TLMFilterCondition> condition)
{
    shown = std::move(condition);
    refreshUI();
}

// The group calls this when one row is left. The button is absent while the row has no condition.
void TLMFilterConditionView::hideRemoveButton()
{
    if (remove)
        remove->setHidden(true);
}

void TLMFilterConditionView::showRemoveButton()
{
    if (remove)
        remove->setHidden(false);
}

// Gives 0 for null and for a control that carries no tag.
int32_t TLMFilterConditionView::tagOf(const QObject *control)
{
    if (const auto *picker = qobject_cast<const ZARNTextDatePicker *>(control))
        return int32_t(picker->tag());
    return control ? control->property(tagProperty).toInt() : 0;
}

void TLMFilterConditionView::refreshUI()
{
    // 1: the old controls go (later, since one of them may be sending the action that rebuilds).
    const bool removeHidden = remove && remove->isHidden();
    // Hiding a text field that has the focus makes it send editingFinished. Were it still
    // connected, the old text would be written over the data that categoryChanged or
    // logicQualifierChanged has just set.
    for (QObject *each : findChildren<QObject *>())
        disconnect(each, nullptr, this, nullptr);
    // Only direct children are detached; what lies deeper, such as the two pickers inside their
    // pair, goes with its parent. Without setParent(nullptr) the loop at the end of this method
    // would find the old controls and show them again.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    // A build makes only some of these controls, and liveText and logicQualifierChanged read null
    // as "no such control", so none may go on pointing at an old one.
    category = logicQualifier = subQualifier = nullptr;
    field = nullptr;
    date = date2 = nullptr;
    remove = add = nullptr;
    if (!shown)
        return;

    // 2-4.
    buildCategoryButton();
    // This popup is placed from the category's right edge and the input from this popup's, so the
    // three calls must keep their order.
    buildLogicQualifierButton();
    buildInput(userInterface_LogicQualifierUITag(), logicQualifier->geometry().right() + 1 + 2);

    // 5-6: the buttons end 6 points short of the right edge.
    remove = makeSmallButton(removeTag, "remove_small", 624, tr("Remove condition"),
                             "filterConditionView_Remove_Button");
    // Only the group knows how many rows there are, so the old button's state is carried over to
    // the new one. The loop below leaves this button out so as not to undo it.
    remove->setHidden(removeHidden);
    add = makeSmallButton(addTag, "add_small", remove->geometry().right() + 1 + 2, tr("Add condition"),
                          "filterConditionView_Add_Button");
    // Controls made after the row shows are hidden until told otherwise.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != remove)
            child->show();
    update();
}

void TLMFilterConditionView::buildCategoryButton()
{
    category = makePopUp(categoryTag, userInterface_CategoryMenu(), 6, tr("Condition category"),
                         "filterConditionView_Category_PopUp");
    selectTag(category, shown->category());
    if (account())
        category->setToolTip(tr("Account Name conditions are ignored in Accounts."));
}

// right() is the last pixel inside a widget: the category runs from 6 to 165, so this popup starts
// at 168, with 2 pixels between them. The input then starts at 330 by the same sum.
void TLMFilterConditionView::buildLogicQualifierButton()
{
    logicQualifier =
        makePopUp(logicQualifierTag, userInterface_LogicQualifierMenu(), category->geometry().right() + 1 + 2,
                  tr("Condition comparison"), "filterConditionView_LogicQualifier_PopUp");
    selectTag(logicQualifier, userInterface_LogicQualifierUITag());
}

// The tag alone picks the kind of input: a text field for the ranges named first, one picker for
// 200 to 202 and 300, two for 211 and 311, and a unit popup, with or without a count field, where
// the tag has a unit menu. A tag that fits none of these gets no input.
void TLMFilterConditionView::buildInput(int32_t tag, int x)
{
    const bool textInput = tag < 200 || (tag >= 800 && tag <= 902) || (tag >= 1000 && tag <= 1102);
    TLMFilterConditionUnitMenu unitMenu;
    if (textInput) {
        // What is taken off is the room to the right of the field: 16 of space, the two small
        // buttons with 2 between them, and 6 up to the row's edge.
        const int width = rowWidth - (x + 6 + 16 + smallButtonSize + 2 + smallButtonSize);
        field = makeTextField(x, width);
        field->setObjectName(QStringLiteral("filterConditionView_Data_Field"));
        field->setAccessibleName(tr("Condition text"));
        // An amount is put into its standard form for display only: stored "1234.5" shows as
        // "1,234.50", and the data stays as it is until an edit.
        field->setText(conditionQualifierUIClass() == TLMFilterConditionQualifierUIClassAmountComparison
                           ? amountText(amountOf(shown->data()))
                           : shown->data());
    } else if (tag == 200 || tag == 201 || tag == 202 || tag == 300) {
        date = makeDatePicker(shown->data(), this, tr("Condition date"), "filterConditionView_Date_Picker");
        date->setGeometry(rowRect(x, 7, date->width(), date->height()));
    } else if (TLMFilterConditionUnitMenuForLogicQualifierUITag(tag, &unitMenu)) {
        QMenu *menu = unitMenu == TLMFilterConditionUnitMenu::counted ? userInterface_SubQualifierMenu_Date()
                      : unitMenu == TLMFilterConditionUnitMenu::duringCurrent
                          ? userInterface_SubQualifierMenu_DateDuringCurrentUnit()
                          : userInterface_SubQualifierMenu_DateDuringLastUnit();
        int unitX = x;
        if (unitMenu == TLMFilterConditionUnitMenu::counted) {
            field = makeTextField(x, countFieldWidth);
            field->setObjectName(QStringLiteral("filterConditionView_Count_Field"));
            field->setAccessibleName(tr("Condition count"));
            // The validator also guards what is stored: the typing handler and dataChanged both
            // ask hasAcceptableInput, so an empty field or a 0 leaves the last good count in the
            // condition.
            field->setValidator(new QIntValidator(1, 99999, field));
            field->setText(QString::number(QVLenientIntValue(shown->data())));
            // The field covers 330 to 377, so the unit popup starts at 380; without a count field
            // it takes the field's place at x.
            unitX = field->geometry().right() + 1 + 2;
        }
        subQualifier = makePopUp(subQualifierTag, menu, unitX, tr("Condition unit"),
                                 "filterConditionView_SubQualifier_PopUp");
        selectTag(subQualifier, userInterface_SubQualifierUITag());
    } else if (tag == 211 || tag == 311) {
        // The two dates and "and" between them stay together, as wide as they need.
        auto *pair = new QWidget(this);
        pair->setProperty(tagProperty, 0);
        auto *layout = new QHBoxLayout(pair);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        // split gives at least one part even for an empty text, so parts[0] exists.
        const QStringList parts = shown->data().split(QLatin1Char(','));
        // A stored pair without its second date shows the first one twice.
        const QString second = parts.size() > 1 ? parts[1] : parts[0];
        date = makeDatePicker(parts[0], pair, tr("Condition first date"), "filterConditionView_Date_Picker");
        auto *andLabel = new ZARNChiseledTextField(tr("and"), pair);
        andLabel->setFont(smallFont());
        andLabel->setAlignment(Qt::AlignCenter);
        andLabel->setObjectName(QStringLiteral("filterConditionView_And_Label"));
        andLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        date2 = makeDatePicker(second, pair, tr("Condition second date"), "filterConditionView_Date2_Picker");
        // Fixed at the size makeDatePicker worked out, the pickers are neither stretched nor
        // squeezed by the layout.
        for (ZARNTextDatePicker *picker : {date, date2})
            picker->setFixedSize(picker->size());
        layout->addWidget(date, 0, Qt::AlignBottom);
        layout->addWidget(andLabel, 0, Qt::AlignBottom);
        layout->addWidget(date2, 0, Qt::AlignBottom);
        const QSize size = pair->sizeHint();
        pair->setGeometry(rowRect(x, 7, size.width(), size.height()));
        // Places the three widgets now, within the geometry just set, instead of waiting for the
        // next layout event.
        layout->activate();
    }
}

QLineEdit *TLMFilterConditionView::makeTextField(int x, int width)
{
    auto *made = new QLineEdit(this);
    made->setProperty(tagProperty, int(dataTag));
    made->setFont(smallFont());
    made->setGeometry(rowRect(x, 9, width, fieldHeight));
    // Ending an edit takes the full path through conditionUI and so tells the group; the typing
    // handler below only stores the text. setText sends neither signal, so filling the field is
    // not taken for an edit.
    connect(made, &QLineEdit::editingFinished, this, [this, made] { conditionUI(made); });
    // What is typed reaches the condition at once, so that OK keeps it however the sheet ends.
    connect(made, &QLineEdit::textEdited, this, [this, made] {
        // A field without a validator accepts any text, so this holds back the count field only.
        if (made->hasAcceptableInput())
            dataChanged(made);
    });
    return made;
}

ZARNPopUpButton *TLMFilterConditionView::makePopUp(int32_t tag, QMenu *menu, int x,
                                                   const QString &accessibleName, const char *objectName)
{
    auto *button = new ZARNPopUpButton(this);
    button->setProperty(tagProperty, tag);
    button->setFont(smallFont());
    // Gives the menu to the button, which then deletes it. The flags must be passed along, because
    // setParent with a parent alone clears them and the menu would become an ordinary child widget
    // instead of a popup.
    menu->setParent(button, menu->windowFlags());
    button->setMenu(menu);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(accessibleName);
    button->setGeometry(rowRect(x, 6, popUpWidth, popUpHeight));
    connect(menu, &QMenu::triggered, this, [this, button, menu](QAction *item) {
        // Items with a negative tag are not choices, so the condition and the button stay as they
        // were.
        if (ZARNNSMenuAdditions::tag(item) < 0)
            return;
        // conditionUI reads the chosen tag from the button, not from the menu item, so the button
        // has to be set first.
        button->selectItemAtIndex(menu->actions().indexOf(item));
        conditionUI(button);
    });
    return button;
}

ZARNTextDatePicker *TLMFilterConditionView::makeDatePicker(const QString &data, QWidget *parent,
                                                           const QString &accessibleName,
                                                           const char *objectName)
{
    auto *picker = new ZARNTextDatePicker(parent);
    // Both pickers of a pair carry this same tag; dataChanged reads the two together and need not
    // know which one sent the action.
    picker->setTag(dataTag);
    picker->setMinDate(QDate(1, 1, 1));
    picker->setMaxDate(QDate(9999, 1, 1));
    picker->setEnablesOnMouseDown(true);
    picker->setShowsDatePickerButton(true);
    picker->setControlSize(1);
    picker->setObjectName(QLatin1String(objectName));
    picker->setAccessibleName(accessibleName);
    picker->setDateValue(dateOfNumberText(data));
    // buildInput reads the picker's width and height as soon as this method returns, so the size
    // has to be settled here.
    picker->sizeToFit();
    // Connected last, so that setting the date above cannot count as an edit by the user.
    connect(picker, &ZARNTextDatePicker::action, this,
            [this](ZARNTextDatePicker *sender) { textDatePickerDidChangeValue(sender); });
    return picker;
}

QToolButton *TLMFilterConditionView::makeSmallButton(int32_t tag, const char *image, int x,
                                                     const QString &accessibleName, const char *objectName)
{
    auto *button = new QToolButton(this);
    button->setProperty(tagProperty, tag);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // value(0) gives a null image when the list is empty, which leaves the button without a
    // picture.
    const QImage plain = ZARNNSImageAdditions::imageNamed(QLatin1String(image)).value(0);
    const QImage pressed = TLMLayeredImage(
        plain, ZARNNSImageAdditions::imageNamed(QStringLiteral("smallbuttonbaseactive")).value(0), QColor(),
        QImage());
    button->setIcon(QIcon(QPixmap::fromImage(plain)));
    QVNSButtonAdditions::setAlternateImage(button, QIcon(QPixmap::fromImage(pressed)));
    button->setIconSize(QSize(smallButtonSize, smallButtonSize));
    button->setGeometry(rowRect(x, 7, smallButtonSize, smallButtonSize));
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(accessibleName);
    connect(button, &QToolButton::clicked, this, [this, button] { conditionUI(button); });
    return button;
}

// A condition can hold a category or comparison that its menu does not offer. The popup then shows
// an empty title instead of a choice the condition does not have.
void TLMFilterConditionView::selectTag(ZARNPopUpButton *button, int32_t tag)
{
    if (button->itemWithTag(tag)) {
        button->selectItemWithTag(tag);
        return;
    }
    button->selectItemAtIndex(-1);
    button->setText(QString());
}

void TLMFilterConditionView::textDatePickerDidChangeValue(ZARNTextDatePicker *sender)
{
    conditionUI(sender);
}

// Gives -1 without a group view or when the group does not know the row. The group view ignores a
// removal at -1, and an insert at -1 + 1 goes to the top.
int TLMFilterConditionView::rowIndex() const
{
    return groupView ? int(groupView->indexOfConditionView(this)) : -1;
}

// Prefers what stands in the field, since that can differ from the stored data: a refused count is
// not stored, and an amount is stored in its standard form. It needs a condition, and must be
// called before refreshUI takes the field away.
QString TLMFilterConditionView::liveText() const
{
    return field ? field->text() : shown->data();
}

// The one way in for the controls' actions. The group is told after each of them, even when the
// same item was chosen again and nothing changed.
void TLMFilterConditionView::conditionUI(QWidget *sender)
{
    if (!shown)
        return;
    switch (tagOf(sender)) {
    case categoryTag:
        categoryChanged(int32_t(static_cast<ZARNPopUpButton *>(sender)->selectedTag()));
        break;
    case logicQualifierTag:
        logicQualifierChanged(int32_t(static_cast<ZARNPopUpButton *>(sender)->selectedTag()));
        break;
    case dataTag:
        dataChanged(sender);
        break;
    case subQualifierTag:
        // Only the qualifier changes with the unit; the count and the controls still fit, so
        // nothing is rebuilt.
        shown->setQualifier(conditionDateQualifierModifiedBySubQualifier(
            shown->qualifier(), int32_t(static_cast<ZARNPopUpButton *>(sender)->selectedTag())));
        break;
    case addTag:
        static_cast<QToolButton *>(sender)->setDown(false);
        if (groupView)
            groupView->insertNewConditionAtIndex(rowIndex() + 1);
        break;
    case removeTag:
        static_cast<QToolButton *>(sender)->setDown(false);
        if (groupView)
            groupView->removeConditionAtIndex(rowIndex());
        break;
    default:
        break;
    }
    // After a removal this row is hidden but not yet deleted, since the group view uses
    // deleteLater, so it can still report here.
    if (groupView)
        groupView->conditionDidChange(this);
}

// Within one class the comparison, the data and the controls all stay. Between classes the
// condition is first turned into something the new class can show, and then the row is rebuilt.
void TLMFilterConditionView::categoryChanged(int32_t newCategory)
{
    if (newCategory == shown->category())
        return;
    // The class is worked out from the condition's present category, so it has to be read before
    // setCategory and again after it.
    const int32_t oldClass = conditionCategoryUIClass();
    shown->setCategory(newCategory);
    const int32_t newClass = conditionCategoryUIClass();
    if (newClass == oldClass)
        return;
    // A date number or an entry state means nothing as text or as a number, so coming from these
    // the condition starts afresh; between the other classes the user's text is carried over.
    const bool fromDateOrEntry = oldClass == TLMFilterConditionCategoryUIClassDate ||
                                 oldClass == TLMFilterConditionCategoryUIClassEntry;
    auto set = [this](int32_t logic, int32_t qualifier, const QString &data) {
        shown->setLogic(logic);
        shown->setQualifier(qualifier);
        shown->setData(data);
    };
    switch (newClass) {
    case TLMFilterConditionCategoryUIClassText:
        if (fromDateOrEntry) {
            set(TLMFilterConditionLogicIs, TLMFilterConditionQualifierContain, QString());
        } else {
            // Greater than and less than do not carry over to text and become "contains"; other
            // comparisons are kept.
            if (shown->qualifier() == TLMFilterConditionQualifierGreaterThan ||
                shown->qualifier() == TLMFilterConditionQualifierLessThan) {
                shown->setLogic(TLMFilterConditionLogicIs);
                shown->setQualifier(TLMFilterConditionQualifierContain);
            }
            shown->setData(liveText());
        }
        break;
    case TLMFilterConditionCategoryUIClassDate:
        set(TLMFilterConditionLogicIs, TLMFilterConditionQualifierEqualTo, todaysDateNumberText());
        break;
    case TLMFilterConditionCategoryUIClassEntry:
        set(TLMFilterConditionLogicIs, TLMFilterConditionQualifierResolved, QString());
        break;
    // Coming from text or a check number, logic and qualifier stay, and so does the data unless
    // the field still has the focus, in which case its text is taken.
    case TLMFilterConditionCategoryUIClassAmount:
        if (fromDateOrEntry)
            set(TLMFilterConditionLogicIs, TLMFilterConditionQualifierEqualTo, QStringLiteral("0"));
        else if (field && field->hasFocus())
            shown->setData(field->text());
        break;
    case TLMFilterConditionCategoryUIClassCheckNumber:
        if (fromDateOrEntry)
            set(TLMFilterConditionLogicIs, TLMFilterConditionQualifierEqualTo, QStringLiteral("0"));
        else
            shown->setData(liveText());
        break;
    default:
        break;
    }
    refreshUI();
}

void TLMFilterConditionView::logicQualifierChanged(int32_t tag)
{
    // The unit to begin with when the row has no unit popup yet. If there is one, its choice wins:
    // going from a counted comparison to 206 keeps the unit the user had picked.
    int32_t unit = (tag == 206 || tag == 207 || tag == 306 || tag == 307) ? 602 : 600;
    if (subQualifier)
        unit = int32_t(subQualifier->selectedTag());
    const int32_t oldClass = conditionQualifierUIClass();
    shown->setQualifier(conditionQualifierForLogicQualifierUITag(tag, unit));
    shown->setLogic(conditionLogicForLogicQualifierUITag(tag));
    // The class depends on category and qualifier but not on logic, so a change that only turns
    // the logic round ends here with data and controls kept.
    const int32_t newClass = conditionQualifierUIClass();
    if (newClass == oldClass)
        return;
    // The lists below hold class values. Coming from a class that is not listed, the text, amount
    // and check number cases leave the data as it was.
    const auto oldIn = [oldClass](std::initializer_list<int32_t> classes) {
        return std::find(classes.begin(), classes.end(), oldClass) != classes.end();
    };
    switch (newClass) {
    case TLMFilterConditionQualifierUIClassText:
        if (oldIn({1, 2}))
            shown->setData(liveText());
        break;
    case TLMFilterConditionQualifierUIClassAmountComparison:
        if (oldIn({0, 2}))
            shown->setData(liveText());
        break;
    case TLMFilterConditionQualifierUIClassCheckNumberComparison:
        if (oldIn({0, 1}))
            shown->setData(liveText());
        break;
    case TLMFilterConditionQualifierUIClassNone:
        shown->setData(QString());
        break;
    case TLMFilterConditionQualifierUIClassOneDate:
        shown->setData(todaysDateNumberText());
        break;
    case TLMFilterConditionQualifierUIClassCountAndUnit:
        // Of a text such as "3,5" the part before the comma is kept, giving "3"; a text without a
        // comma is kept whole. From other classes the count starts at 7.
        shown->setData(oldClass == TLMFilterConditionQualifierUIClassUnitsAgo
                           ? shown->data().section(QLatin1Char(','), 0, 0)
                           : QStringLiteral("7"));
        break;
    case TLMFilterConditionQualifierUIClassTwoDates:
        // One date becomes a range that starts and ends on it: "1200" turns into "1200,1200". From
        // any other class both ends are today.
        if (oldClass == TLMFilterConditionQualifierUIClassOneDate)
            shown->setData(QStringLiteral("%1,%2").arg(shown->data()).arg(QVLenientIntValue(shown->data())));
        else
            shown->setData(QStringLiteral("%1,%1").arg(todaysDateNumberText()));
        break;
    default:
        break;
    }
    refreshUI();
}

// Stores the input's value in the form the present comparison needs. The casts skip a sender of
// the wrong kind, and a class without a case here stores nothing. The field itself is not
// rewritten, so the user can go on typing.
void TLMFilterConditionView::dataChanged(QWidget *sender)
{
    switch (conditionQualifierUIClass()) {
    case TLMFilterConditionQualifierUIClassText:
    case TLMFilterConditionQualifierUIClassCheckNumberComparison:
        if (auto *edit = qobject_cast<QLineEdit *>(sender))
            shown->setData(edit->text());
        break;
    case TLMFilterConditionQualifierUIClassAmountComparison:
        // Typing 1234.5 stores "1,234.50" while the field still shows 1234.5; the standard form
        // appears when the row is next rebuilt.
        if (auto *edit = qobject_cast<QLineEdit *>(sender))
            shown->setData(amountText(amountOf(edit->text())));
        break;
    case TLMFilterConditionQualifierUIClassOneDate:
        if (auto *picker = qobject_cast<ZARNTextDatePicker *>(sender))
            shown->setData(dateNumberText(picker));
        break;
    case TLMFilterConditionQualifierUIClassCountAndUnit:
        // Going through a number drops leading zeros, so "07" is stored as "7".
        if (auto *edit = qobject_cast<QLineEdit *>(sender); edit && edit->hasAcceptableInput())
            shown->setData(QString::number(edit->text().toInt()));
        break;
    case TLMFilterConditionQualifierUIClassTwoDates:
        // Both pickers are read whichever one changed, because the pair is stored as a single
        // text.
        shown->setData(dateNumberText(date) + QLatin1Char(',') + dateNumberText(date2));
        break;
    default:
        break;
    }
}

// Menus and tags.

QMenu *TLMFilterConditionView::userInterface_CategoryMenu() const
{
    QMenu *menu = menuOf(TLMFilterConditionCategoryMenuItems());
    if (account()) {
        // The item gets a warning icon and a tooltip but can still be chosen.
        if (QAction *accountName =
                ZARNNSMenuAdditions::itemWithTag(menu, TLMFilterConditionCategoryAccountName)) {
            accountName->setIcon(QIcon(QPixmap::fromImage(
                ZARNNSImageAdditions::imageNamed(QStringLiteral("error_10x10")).value(0))));
            accountName->setToolTip(tr("Account Name conditions are only used in All Accounts."));
        }
        // QMenu does not show its actions' tooltips unless this is set.
        menu->setToolTipsVisible(true);
    }
    return menu;
}

QMenu *TLMFilterConditionView::userInterface_LogicQualifierMenu() const
{
    return menuOf(TLMFilterConditionLogicQualifierMenuItems(shown ? shown->category() : 0));
}

// This and the four methods after it ask for the menu of a fixed category, whatever the
// condition's own is. The caller owns the menu it gets.
QMenu *TLMFilterConditionView::userInterface_LogicQualifierMenu_Text() const
{
    return menuOf(TLMFilterConditionLogicQualifierMenuItems(TLMFilterConditionCategoryDescription));
}

QMenu *TLMFilterConditionView::userInterface_LogicQualifierMenu_TextCurrencyAmount() const
{
    return menuOf(TLMFilterConditionLogicQualifierMenuItems(TLMFilterConditionCategoryAmountString));
}

QMenu *TLMFilterConditionView::userInterface_LogicQualifierMenu_TextNumericValue() const
{
    return menuOf(TLMFilterConditionLogicQualifierMenuItems(TLMFilterConditionCategoryCheckNumber));
}

QMenu *TLMFilterConditionView::userInterface_LogicQualifierMenu_Date() const
{
    return menuOf(TLMFilterConditionLogicQualifierMenuItems(TLMFilterConditionCategoryDate));
}

QMenu *TLMFilterConditionView::userInterface_LogicQualifierMenu_BooleanAttribute() const
{
    return menuOf(TLMFilterConditionLogicQualifierMenuItems(TLMFilterConditionCategoryEntry));
}

QMenu *TLMFilterConditionView::userInterface_SubQualifierMenu_Date() const
{
    return menuOf(TLMFilterConditionUnitMenuItems(TLMFilterConditionUnitMenu::counted));
}

QMenu *TLMFilterConditionView::userInterface_SubQualifierMenu_DateDuringCurrentUnit() const
{
    return menuOf(TLMFilterConditionUnitMenuItems(TLMFilterConditionUnitMenu::duringCurrent));
}

QMenu *TLMFilterConditionView::userInterface_SubQualifierMenu_DateDuringLastUnit() const
{
    return menuOf(TLMFilterConditionUnitMenuItems(TLMFilterConditionUnitMenu::duringLast));
}

// The leading :: reaches the free function of the same name, which this member would otherwise
// hide. The same goes for the three methods below.
int32_t TLMFilterConditionView::userInterface_LogicQualifierUITag() const
{
    return shown ? ::userInterface_LogicQualifierUITag(shown->category(), shown->logic(), shown->qualifier())
                 : 0;
}

int32_t TLMFilterConditionView::userInterface_SubQualifierUITag() const
{
    return shown ? ::userInterface_SubQualifierUITag(shown->qualifier()) : 0;
}

int32_t TLMFilterConditionView::conditionCategoryUIClass() const
{
    return shown ? ::conditionCategoryUIClass(shown->category()) : 0;
}

int32_t TLMFilterConditionView::conditionQualifierUIClass() const
{
    return shown ? ::conditionQualifierUIClass(shown->category(), shown->qualifier()) : 0;
}

// Asked of the group view at each call and not kept, so the marks that depend on it follow a
// changed account only at the next refreshUI.
TLMAccount *TLMFilterConditionView::account() const
{
    return groupView ? groupView->filterAccount() : nullptr;
}
