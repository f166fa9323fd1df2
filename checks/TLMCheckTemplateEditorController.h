// The check template editor: one application-modal window in which the user makes, copies, renames
// and removes their own check templates and edits their layout and elements on a drawn page. Every
// change is made at once in the store's user templates in memory; Done writes them to the user's
// templates file (its errors shown) and closes the window all the same, so there is no cancel.
#pragma once

#include "checks/TLMCheckDictionary.h"
#include "checks/TLMCheckTemplateEditorCheckPrintingView.h"

#include <QObject>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QLineEdit;
class QScrollArea;
class QWidget;
class TLMCheckTemplateEditorImageView;
class TLMCheckTemplateEditorNumberTextField;
class TLMCheckTemplateStore;

class TLMCheckTemplateEditorController : public QObject,
                                         public TLMCheckTemplateEditorCheckPrintingViewDelegate
{
    Q_OBJECT
public:
    // The one editor of the run, on the shared template store.
    static TLMCheckTemplateEditorController &sharedCheckTemplateEditorController();
    // An editor of `store`'s user templates (not owned).
    explicit TLMCheckTemplateEditorController(TLMCheckTemplateStore *store);
    ~TLMCheckTemplateEditorController() override;

    QDialog *window() const { return m_window; }
    TLMCheckTemplateEditorCheckPrintingView *templateView() const { return m_templateView; }

    // One of the store's user templates, or null.
    void setTemplate(const TLMCheckDictionaryRef &checkTemplate);
    const TLMCheckDictionaryRef &checkTemplate() const { return m_template; }
    // Shows the window modally until Done; the caller then looks its template up again by "ID",
    // since the editor may have removed it.
    void run();

    void populateTemplateButton();
    void populateTemplateUI();
    void syncToolbarUI();

    // Asks the focused field to take its text; false while a field holds text that does not read.
    bool endEditing();

    // The actions of the window's controls, each with the control that sent it.
    void templateButton(int index);
    void nameField();
    void firstCheckPositionControl(QObject *sender);
    void checkSizeControl(QObject *sender);
    void checkQuantityControl(QObject *sender);
    void checkSpacingControl(QObject *sender);
    void checkFontButton();
    void checkFontSizeBox();
    void elementKindButton();
    void elementPositionControl(QObject *sender);
    void elementSizeControl(QObject *sender);
    void elementFontButton();
    void elementFontSizeBox();
    void elementDateStyleButton();
    void elementTextField();
    void elementImageView();
    void elementImageScalingButton();
    void addElementButton();
    void addPageElementButton();
    void backwardButton();
    void forwardButton();
    void removeButton();
    void doneButton();

    void checkTemplateEditorCheckPrintingViewSelectionDidChange(
        TLMCheckTemplateEditorCheckPrintingView &view) override;
    void checkTemplateEditorCheckPrintingViewSelectionDidMove(
        TLMCheckTemplateEditorCheckPrintingView &view) override;

    // The font sizes both size boxes offer.
    static QList<int> fontSizes();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadWindow();
    void connectActions();
    TLMCheckDictionaryRef newTemplate() const;
    void appendAndEdit(const TLMCheckDictionaryRef &checkTemplate);
    void removeTemplate();
    // The selection's list ("Check Elements" when it holds the first selected element) and the
    // selected elements' indexes in it.
    QString selectionListKey() const;
    QList<int> selectionIndexes(const TLMCheckDictionaryList &list) const;
    TLMCheckDictionaryRef selectedElement() const;
    void redisplay();
    void fillFontButton(QComboBox *button, const QString &family, bool withTemplateFont);
    void stackInspector();
    // The number a field or size box reads as; nothing (the field marked and the user told why) for
    // text that does not read.
    std::optional<double> readField(TLMCheckTemplateEditorNumberTextField *field);
    std::optional<double> readSizeBox(QComboBox *box);
    // The pair's field and stepper agree with the sender; the sender's value, or nothing.
    std::optional<double> syncPair(QObject *sender, TLMCheckTemplateEditorNumberTextField *field,
                                   QDoubleSpinBox *stepper, bool integral = false);

    TLMCheckTemplateStore *m_store = nullptr;
    TLMCheckDictionaryRef m_template;
    QStringList m_fontFamilies;
    // Set while the controls are filled, so that their change signals do not act.
    bool m_populating = false;

    QDialog *m_window = nullptr;
    QScrollArea *m_templateScrollView = nullptr;
    TLMCheckTemplateEditorCheckPrintingView *m_templateView = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_firstCheckPositionXField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_firstCheckPositionYField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_elementPositionXField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_elementPositionYField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_checkWidthField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_checkHeightField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_checkSpacingField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_checkQuantityField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_elementWidthField = nullptr;
    TLMCheckTemplateEditorNumberTextField *m_elementHeightField = nullptr;
    QComboBox *m_checkFontSizeBox = nullptr;
    QComboBox *m_elementFontSizeBox = nullptr;
    QComboBox *m_templateButton = nullptr;
    QLineEdit *m_nameField = nullptr;
    QDoubleSpinBox *m_firstCheckPositionXStepper = nullptr;
    QDoubleSpinBox *m_firstCheckPositionYStepper = nullptr;
    QDoubleSpinBox *m_checkWidthStepper = nullptr;
    QDoubleSpinBox *m_checkHeightStepper = nullptr;
    QDoubleSpinBox *m_checkQuantityStepper = nullptr;
    QDoubleSpinBox *m_checkSpacingStepper = nullptr;
    QComboBox *m_checkFontButton = nullptr;
    QComboBox *m_elementKindButton = nullptr;
    QDoubleSpinBox *m_elementPositionXStepper = nullptr;
    QDoubleSpinBox *m_elementPositionYStepper = nullptr;
    QDoubleSpinBox *m_elementWidthStepper = nullptr;
    QDoubleSpinBox *m_elementHeightStepper = nullptr;
    QComboBox *m_elementFontButton = nullptr;
    QComboBox *m_elementDateStyleButton = nullptr;
    QLineEdit *m_elementTextField = nullptr;
    TLMCheckTemplateEditorImageView *m_elementImageView = nullptr;
    QComboBox *m_elementImageScalingButton = nullptr;
    QAbstractButton *m_addButton = nullptr;
    QAbstractButton *m_addPageElementButton = nullptr;
    QAbstractButton *m_backwardButton = nullptr;
    QAbstractButton *m_forwardButton = nullptr;
    QAbstractButton *m_removeButton = nullptr;
    QAbstractButton *m_doneButton = nullptr;
    QWidget *m_elementInspectorView = nullptr;
    QWidget *m_elementFontInspectorView = nullptr;
    QWidget *m_elementDateInspectorView = nullptr;
    QWidget *m_elementTextInspectorView = nullptr;
    QWidget *m_elementImageInspectorView = nullptr;
};
