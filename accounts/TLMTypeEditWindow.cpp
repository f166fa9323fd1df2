/*
 * Edits one entry type in a modal window with a nested event loop. runWithType fills the controls
 * from the type, shows the window and waits until a button ends the loop with 1 or 0; the controls
 * are copied back only after 1. The loop pointer is set just during that wait, so it also serves
 * as the running flag and lets clicks at other times do nothing.
 */
#include "accounts/TLMTypeEditWindow.h"

#include "model/entries/TLMAccountEntryType.h"

#include "ui_TypeEditWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEventLoop>
#include <QScreen>

TLMTypeEditWindow::TLMTypeEditWindow(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::TypeEditWindow>())
{
    form->setupUi(this);
    setObjectName(QStringLiteral("typeEditWindow"));
    setWindowTitle(tr("Entry Type"));
    setWindowModality(Qt::ApplicationModal);
    setCancelButton(form->typeEditWindow_Cancel_Button);
    matrix = new QButtonGroup(this);
    matrix->addButton(form->typeEditWindow_Deposit_Cell, depositTag);
    matrix->addButton(form->typeEditWindow_Debit_Cell, debitTag);
    connect(matrix, &QButtonGroup::idClicked, this, [this] { typeEditWindow_DepositDebit_Matrix(); });
    connect(form->typeEditWindow_OK_Button, &QPushButton::clicked, this, [this] {
        if (loop)
            loop->exit(1);
    });
    connect(form->typeEditWindow_Cancel_Button, &QPushButton::clicked, this, [this] {
        if (loop)
            loop->exit(0);
    });
    setBackgroundMode(2);
}

// Defined here because the unique_ptr needs the complete Ui::TypeEditWindow, which the header only
// declares.
TLMTypeEditWindow::~TLMTypeEditWindow() = default;

QLineEdit *TLMTypeEditWindow::typeEditWindow_Name_Field() const
{
    return form->typeEditWindow_Name_Field;
}
QCheckBox *TLMTypeEditWindow::typeEditWindow_IsCheck_Button() const
{
    return form->typeEditWindow_IsCheck_Button;
}
QAbstractButton *TLMTypeEditWindow::cellWithTag(int tag) const
{
    return matrix->button(tag);
}
QPushButton *TLMTypeEditWindow::typeEditWindow_OK_Button() const
{
    return form->typeEditWindow_OK_Button;
}
QPushButton *TLMTypeEditWindow::typeEditWindow_Cancel_Button() const
{
    return form->typeEditWindow_Cancel_Button;
}

// Gives -1 when neither cell is on.
int TLMTypeEditWindow::selectedTag() const
{
    return matrix->checkedId();
}

// idClicked comes from user clicks only, so the check box is updated by hand here. An unknown tag
// leaves the choice as it was.
void TLMTypeEditWindow::selectTag(int tag)
{
    if (QAbstractButton *cell = matrix->button(tag))
        cell->setChecked(true);
    typeEditWindow_DepositDebit_Matrix();
}

void TLMTypeEditWindow::TypeEditWindow_Populate(const TLMAccountEntryType &type)
{
    form->typeEditWindow_Name_Field->setText(type.name());
    form->typeEditWindow_Name_Field->selectAll();
    selectTag(type.isDeposit() ? depositTag : debitTag);
    form->typeEditWindow_IsCheck_Button->setChecked(!type.isDeposit() && type.isCheck());
}

void TLMTypeEditWindow::typeEditWindow_DepositDebit_Matrix()
{
    form->typeEditWindow_IsCheck_Button->setEnabled(selectedTag() == debitTag);
}

// The box can be disabled yet still ticked, after a switch from debit to deposit, so its state
// counts for debit types only.
void TLMTypeEditWindow::TypeEditWindow_SaveValues(TLMAccountEntryType &type) const
{
    type.setName(form->typeEditWindow_Name_Field->text());
    const bool deposit = selectedTag() == depositTag;
    type.setIsDeposit(deposit);
    type.setIsCheck(!deposit && form->typeEditWindow_IsCheck_Button->isChecked());
}

// A call made while the window is already running returns false and leaves its type untouched.
bool TLMTypeEditWindow::runWithType(TLMAccountEntryType &type)
{
    if (loop)
        return false;
    TypeEditWindow_Populate(type);
    adjustSize();
    // Centre minus half size gives the top left corner: a 400 by 300 window on a 1000 by 800 area
    // at the origin goes to 499 - 199 = 300 and 399 - 149 = 250.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    form->typeEditWindow_Name_Field->setFocus();
    QEventLoop running;
    loop = &running;
    const bool accepted = running.exec() == 1;
    // The loop lives on this stack frame, so the pointer must be cleared before returning.
    loop = nullptr;
    hide();
    if (accepted)
        TypeEditWindow_SaveValues(type);
    return accepted;
}
