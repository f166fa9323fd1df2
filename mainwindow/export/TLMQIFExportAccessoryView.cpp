/*
 * Hands the widgets of the generated form to the base accessory, once setupUi has made them.
 */
#include "mainwindow/export/TLMQIFExportAccessoryView.h"

#include "ui_QIFExport.h"

TLMQIFExportAccessoryView::TLMQIFExportAccessoryView(QWidget *parent)
    : TLMExportAccessoryView(parent), form(std::make_unique<Ui::QIFExport>())
{
    form->setupUi(this);
    awakeFromNib(form->encoding_Button, form->exportAccounts_Button, form->exportDateFormat_Button);
}

// Defined here, where the form's class is complete, as the unique pointer's deletion needs.
TLMQIFExportAccessoryView::~TLMQIFExportAccessoryView() = default;

TLMQIFExportAccessoryView &TLMQIFExportAccessoryView::sharedQIFExportAccessoryView()
{
    static auto *shared = new TLMQIFExportAccessoryView; // lives as long as the program
    return *shared;
}
