// One row of a condition group in the smart-folder editor: the category and comparison pop-ups,
// the input the comparison needs (a text, a count with its unit, a unit, one or two dates, or
// nothing) and the remove and add buttons. Every control writes into the condition at once; when
// the kind of input changes, the row builds its controls anew.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

class QLineEdit;
class QMenu;
class QToolButton;
class TLMAccount;
class TLMFilterCondition;
class TLMFilterConditionRowHost;
class ZARNPopUpButton;
class ZARNTextDatePicker;

class TLMFilterConditionView : public QWidget
{
    Q_OBJECT
public:
    // The tags that tell the row's controls apart.
    enum ControlTag : int32_t {
        categoryTag = 100,
        logicQualifierTag = 200,
        dataTag = 300,
        subQualifierTag = 400,
        addTag = 1000,
        removeTag = 1001,
    };
    static constexpr int rowWidth = 678;
    static constexpr int rowHeight = 34;

    // `frame` is the row's place in its box, in the box's coordinates.
    TLMFilterConditionView(const QRect &frame, std::shared_ptr<TLMFilterCondition> condition,
                           TLMFilterConditionRowHost *groupView, QWidget *parent = nullptr);

    const std::shared_ptr<TLMFilterCondition> &condition() const { return shown; }
    void setCondition(std::shared_ptr<TLMFilterCondition> condition);
    TLMFilterConditionRowHost *conditionGroupView() const { return groupView; }
    void setConditionGroupView(TLMFilterConditionRowHost *view) { groupView = view; }

    void hideRemoveButton();
    void showRemoveButton();
    void refreshUI();
    // What every control does, told apart by its tag.
    void conditionUI(QWidget *sender);
    // What the date controls do: the same as every other control.
    void textDatePickerDidChangeValue(ZARNTextDatePicker *sender);

    // The controls of the current build; null where the build has none.
    ZARNPopUpButton *categoryButton() const { return category; }
    ZARNPopUpButton *logicQualifierButton() const { return logicQualifier; }
    QLineEdit *dataField() const { return field; }
    ZARNPopUpButton *subQualifierButton() const { return subQualifier; }
    ZARNTextDatePicker *datePicker() const { return date; }
    ZARNTextDatePicker *datePicker2() const { return date2; }
    QToolButton *removeButton() const { return remove; }
    QToolButton *addButton() const { return add; }

    // The menus, each new, its items carrying their tags.
    QMenu *userInterface_CategoryMenu() const;
    QMenu *userInterface_LogicQualifierMenu() const;
    QMenu *userInterface_LogicQualifierMenu_Text() const;
    QMenu *userInterface_LogicQualifierMenu_TextCurrencyAmount() const;
    QMenu *userInterface_LogicQualifierMenu_TextNumericValue() const;
    QMenu *userInterface_LogicQualifierMenu_Date() const;
    QMenu *userInterface_LogicQualifierMenu_BooleanAttribute() const;
    QMenu *userInterface_SubQualifierMenu_Date() const;
    QMenu *userInterface_SubQualifierMenu_DateDuringCurrentUnit() const;
    QMenu *userInterface_SubQualifierMenu_DateDuringLastUnit() const;

    // The condition's tags and classes.
    int32_t userInterface_LogicQualifierUITag() const;
    int32_t userInterface_SubQualifierUITag() const;
    int32_t conditionCategoryUIClass() const;
    int32_t conditionQualifierUIClass() const;
    // The account of the filter being edited; null without one or outside an editor.
    TLMAccount *account() const;

    // The control's tag; 0 for none.
    static int32_t tagOf(const QObject *control);

private:
    int rowIndex() const;
    // The text that the data field shows now.
    QString liveText() const;
    void categoryChanged(int32_t category);
    void logicQualifierChanged(int32_t tag);
    void dataChanged(QWidget *sender);

    void buildCategoryButton();
    void buildLogicQualifierButton();
    void buildInput(int32_t tag, int x);
    QLineEdit *makeTextField(int x, int width);
    ZARNPopUpButton *makePopUp(int32_t tag, QMenu *menu, int x, const QString &accessibleName,
                               const char *objectName);
    ZARNTextDatePicker *makeDatePicker(const QString &data, QWidget *parent, const QString &accessibleName,
                                       const char *objectName);
    QToolButton *makeSmallButton(int32_t tag, const char *image, int x, const QString &accessibleName,
                                 const char *objectName);
    // A pop-up shows the item of that tag; none at all when no item carries it.
    static void selectTag(ZARNPopUpButton *button, int32_t tag);

    std::shared_ptr<TLMFilterCondition> shown;
    TLMFilterConditionRowHost *groupView = nullptr;
    ZARNPopUpButton *category = nullptr;
    ZARNPopUpButton *logicQualifier = nullptr;
    QLineEdit *field = nullptr;
    ZARNPopUpButton *subQualifier = nullptr;
    ZARNTextDatePicker *date = nullptr;
    ZARNTextDatePicker *date2 = nullptr;
    QToolButton *remove = nullptr;
    QToolButton *add = nullptr;
};
