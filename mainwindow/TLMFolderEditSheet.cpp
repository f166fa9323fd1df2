/*
 * Builds the folder sheet from its form and hands out the name field and the two buttons, whose
 * effects are left to the code that connects them. Return in the name field clicks OK and Escape
 * clicks Cancel.
 */
#include "mainwindow/TLMFolderEditSheet.h"

#include "ui_FolderEditSheet.h"

#include <QKeySequence>

TLMFolderEditSheet::TLMFolderEditSheet(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::FolderEditSheet>())
{
    form->setupUi(this);
    setWindowTitle(tr("Folder"));
    form->folderEditSheet_Cancel_Button->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(form->folderEditSheet_Name_Field, &QLineEdit::returnPressed, form->folderEditSheet_OK_Button,
            &QPushButton::click);
}

// Defaulted here because unique_ptr needs the complete form type to delete it.
TLMFolderEditSheet::~TLMFolderEditSheet() = default;

QLineEdit *TLMFolderEditSheet::folderEditSheet_Name_Field() const
{
    return form->folderEditSheet_Name_Field;
}

QPushButton *TLMFolderEditSheet::folderEditSheet_OK_Button() const
{
    return form->folderEditSheet_OK_Button;
}

QPushButton *TLMFolderEditSheet::folderEditSheet_Cancel_Button() const
{
    return form->folderEditSheet_Cancel_Button;
}
