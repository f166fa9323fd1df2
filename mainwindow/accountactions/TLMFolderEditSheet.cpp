/*
 * Wraps the generated form of the sheet and hands out its widgets, leaving their contents and
 * signals to the caller.
 */
#include "mainwindow/accountactions/TLMFolderEditSheet.h"

#include "ui_FolderEditSheet.h"

TLMFolderEditSheet::TLMFolderEditSheet(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::FolderEditSheet>())
{
    form->setupUi(this);
    setWindowTitle(tr("Folder"));
    setCancelButton(form->folderEditSheet_Cancel_Button);
}

// Defaulted here, where the form's type is complete, as the unique_ptr needs to delete it.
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
