/*
 * Offers comma- or tab-separated text and keeps an open save dialog in step with the choice.
 * Turning a format button on, by hand or through the setter, runs one handler, which derives the
 * extension from the buttons and gives it to the dialog. The parent-amounts box can be used only
 * while split line items are included.
 */
#include "mainwindow/export/TLMTextExportAccessoryView.h"

#include "ui_TextExport.h"

#include <QFileDialog>
#include <QLineEdit>

TLMTextExportAccessoryView::TLMTextExportAccessoryView(QWidget *parent)
    : TLMExportAccessoryView(parent), form(std::make_unique<Ui::TextExport>())
{
    form->setupUi(this);
    awakeFromNib(form->encoding_Button, form->exportAccounts_Button, form->exportDateFormat_Button);
    // A switch turns one button off and the other on; only the latter runs the handler, so the
    // dialog is updated once.
    for (QRadioButton *button : {form->dataFormat_Comma, form->dataFormat_Tab})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                dataFormat_Matrix();
        });
    connect(form->includeSplitLineItemsButton, &QCheckBox::toggled, this,
            &TLMTextExportAccessoryView::includeSplitLineItemsButton);
    // The signal tells of changes only, so the state the form starts with is applied here.
    includeSplitLineItemsButton();
}

TLMTextExportAccessoryView::~TLMTextExportAccessoryView() = default;

TLMTextExportAccessoryView &TLMTextExportAccessoryView::sharedTextExportAccessoryView()
{
    static auto *shared = new TLMTextExportAccessoryView; // lives as long as the program
    return *shared;
}

int TLMTextExportAccessoryView::dataFormat() const
{
    return form->dataFormat_Tab->isChecked() ? 10 : 0;
}

void TLMTextExportAccessoryView::setDataFormat(int format)
{
    if (format == 0)
        form->dataFormat_Comma->setChecked(true);
    else if (format == 10)
        form->dataFormat_Tab->setChecked(true);
}

QString TLMTextExportAccessoryView::extensionOfDataFormat(int format)
{
    return format == 10 ? QStringLiteral("txt") : QStringLiteral("csv");
}

bool TLMTextExportAccessoryView::includeSplitLineItems() const
{
    return form->includeSplitLineItemsButton->isChecked();
}

void TLMTextExportAccessoryView::setIncludeSplitLineItems(bool include)
{
    form->includeSplitLineItemsButton->setChecked(include);
    // Covers a box that already had this value, since no toggled signal comes then.
    includeSplitLineItemsButton();
}

bool TLMTextExportAccessoryView::includeParentEntryAmounts() const
{
    return form->includeParentEntryAmountsButton->isChecked();
}

void TLMTextExportAccessoryView::setIncludeParentEntryAmounts(bool include)
{
    form->includeParentEntryAmountsButton->setChecked(include);
}

void TLMTextExportAccessoryView::setSavePanel(QFileDialog *panel)
{
    savePanel = panel;
}

void TLMTextExportAccessoryView::dataFormat_Matrix()
{
    // The buttons hold the choice themselves, so without a dialog nothing is left to do.
    if (!savePanel)
        return;
    const QString extension = extensionOfDataFormat(dataFormat());
    savePanel->setDefaultSuffix(extension);
    savePanel->setNameFilter(QStringLiteral("*.%1").arg(extension));
    // The name typed so far keeps its name and takes the new extension.
    if (auto *name = savePanel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        // With tabs chosen, "Report.CSV" loses its ending and becomes "Report.txt".
        QString text = name->text();
        for (const QString &old : {QStringLiteral(".csv"), QStringLiteral(".txt")})
            if (text.endsWith(old, Qt::CaseInsensitive))
                text.chop(old.size());
        // A name that is empty or only an extension is left as it is.
        if (!text.isEmpty())
            name->setText(text + QLatin1Char('.') + extension);
    }
}

void TLMTextExportAccessoryView::includeSplitLineItemsButton()
{
    form->includeParentEntryAmountsButton->setEnabled(form->includeSplitLineItemsButton->isChecked());
}
