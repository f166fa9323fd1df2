// The entry-type window (layout "TypeEditWindow"): a type's name, whether it is a deposit or a
// debit type, and whether a debit type is the check type. It runs application-modal on one type
// and writes the values into it only at OK.
#pragma once

#include "widgets/windows/ZARNWindow.h"

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QEventLoop;
class QLineEdit;
class QPushButton;
class TLMAccountEntryType;

namespace Ui {
class TypeEditWindow;
}

class TLMTypeEditWindow : public ZARNWindow
{
    Q_OBJECT
public:
    // The tags of the two cells of the deposit-or-debit matrix.
    enum { depositTag = 0, debitTag = 1 };

    explicit TLMTypeEditWindow(QWidget *parent = nullptr);
    ~TLMTypeEditWindow() override;

    // Shows the type and runs until OK (true, the values saved into the type) or Cancel (false,
    // the type as it was).
    bool runWithType(TLMAccountEntryType &type);
    bool isRunning() const { return loop != nullptr; }

    void TypeEditWindow_Populate(const TLMAccountEntryType &type);
    // An empty name is taken as it is; a deposit type is never the check type.
    void TypeEditWindow_SaveValues(TLMAccountEntryType &type) const;
    // The check box is offered for debit types only; its state stays as it was.
    void typeEditWindow_DepositDebit_Matrix();
    int selectedTag() const;
    void selectTag(int tag);

    QLineEdit *typeEditWindow_Name_Field() const;
    QCheckBox *typeEditWindow_IsCheck_Button() const;
    QAbstractButton *cellWithTag(int tag) const;
    QPushButton *typeEditWindow_OK_Button() const;
    QPushButton *typeEditWindow_Cancel_Button() const;

private:
    std::unique_ptr<Ui::TypeEditWindow> form;
    QButtonGroup *matrix = nullptr;
    QEventLoop *loop = nullptr;
};
