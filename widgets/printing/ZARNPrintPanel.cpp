/*
 * Runs the print dialog as a two-way link between its controls and the print operation's settings
 * map. fillControls copies the map into the controls and readControls copies the controls back. A
 * change made by hand goes through readControls and then updatePreview, so the preview paginates
 * with the values just written. The nested printer and page dialogs work on a QPrinter, put its
 * values into the map and refill the controls from there. runModal keeps a copy of the map from
 * before the first write and puts it back unless the panel is accepted.
 */
#include "widgets/printing/ZARNPrintPanel.h"

#include "platform/QVPrintInfo.h"
#include "ui_PrintPanel.h"
#include "widgets/printing/ZARNPrintInfoPrinter.h"
#include "widgets/printing/ZARNPrintPanelAccessory.h"
#include "widgets/printing/ZARNPrintPreview.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <cmath>

// Registers the panel with the operation and wires the controls, but reads no settings yet:
// runModal fills the controls each time it shows the panel. The operation must outlive the panel,
// since the destructor still calls it.
ZARNPrintPanel::ZARNPrintPanel(ZARNPrintOperation *operation, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::PrintPanel>()), m_operation(operation)
{
    ui->setupUi(this);
    operation->setPrintPanel(this);
    m_preview = new ZARNPrintPreview(operation, ui->printPanel_PreviewArea);
    auto *previewLayout = new QVBoxLayout(ui->printPanel_PreviewArea);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_preview);
    // The slot gets its layout now and stays hidden; addAccessoryController relies on this layout
    // being there.
    auto *accessoryLayout = new QVBoxLayout(ui->printPanel_Accessory);
    accessoryLayout->setContentsMargins(0, 0, 0, 0);
    ui->printPanel_Accessory->hide();
    // Each item's data equals its index, so fillControls can select by index and readControls can
    // store the data.
    ui->printPanel_Orientation_PopUp->addItem(tr("Portrait"), 0);
    ui->printPanel_Orientation_PopUp->addItem(tr("Landscape"), 1);

    // The one handler for the setting controls. While fillControls runs it does nothing, otherwise
    // half-filled controls would be written over settings still to be read, and each field set
    // would paginate again.
    const auto changed = [this] {
        if (!m_filling) {
            readControls();
            updatePreview();
        }
    };
    connect(ui->printPanel_Printer_PopUp, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->printPanel_PdfFile_Field, &QLineEdit::textChanged, this, changed);
    connect(ui->printPanel_Copies_Field, &QSpinBox::valueChanged, this, changed);
    // One connection serves both radio buttons: toggled fires when this one is checked and when it
    // is unchecked in favour of the page range.
    connect(ui->printPanel_AllPages_Button, &QRadioButton::toggled, this, changed);
    connect(ui->printPanel_FromPage_Field, &QSpinBox::valueChanged, this, changed);
    connect(ui->printPanel_ToPage_Field, &QSpinBox::valueChanged, this, changed);
    connect(ui->printPanel_Orientation_PopUp, &QComboBox::currentIndexChanged, this, changed);
    connect(ui->printPanel_Scale_Field, &QSpinBox::valueChanged, this, changed);
    connect(ui->printPanel_ChoosePdfFile_Button, &QPushButton::clicked, this, &ZARNPrintPanel::choosePdfFile);
    connect(ui->printPanel_PrinterOptions_Button, &QPushButton::clicked, this,
            &ZARNPrintPanel::runPrinterOptions);
    connect(ui->printPanel_PageSetup_Button, &QPushButton::clicked, this, &ZARNPrintPanel::runPageSetup);
    connect(ui->printPanel_Print_Button, &QPushButton::clicked, this, &ZARNPrintPanel::print);
    connect(ui->printPanel_Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // No range check is needed here, because setPage clamps to the existing pages.
    connect(ui->printPanel_PreviousPage_Button, &QToolButton::clicked, this,
            [this] { m_preview->setPage(m_preview->page() - 1); });
    connect(ui->printPanel_NextPage_Button, &QToolButton::clicked, this,
            [this] { m_preview->setPage(m_preview->page() + 1); });
    // Runs after every pagination and page change. For pages 2 to 5 with page 2 in view it shows
    // "Page 2 of 5", turns Previous off and leaves Next on. An empty range, first above last,
    // turns both off.
    connect(m_preview, &ZARNPrintPreview::pageChanged, this, [this] {
        const bool any = m_preview->firstPage() <= m_preview->lastPage();
        ui->printPanel_PreviewPage_Text->setText(
            any ? tr("Page %1 of %2").arg(m_preview->page()).arg(m_preview->lastPage()) : tr("No pages"));
        ui->printPanel_PreviousPage_Button->setEnabled(any && m_preview->page() > m_preview->firstPage());
        ui->printPanel_NextPage_Button->setEnabled(any && m_preview->page() < m_preview->lastPage());
    });
    // These names must be set before the loop below, which gives a label its current text as its
    // name. The first two labels change their text later, so a name copied from it would go stale.
    ui->printPanel_PreviewPage_Text->setAccessibleName(tr("Page shown"));
    ui->printPanel_PaperSize_Text->setAccessibleName(tr("Paper size"));
    ui->printPanel_ToPage_Label->setAccessibleName(tr("to"));
    for (QLabel *label : findChildren<QLabel *>())
        if (label->accessibleName().isEmpty())
            label->setAccessibleName(label->text());
}

// Clears the operation's pointer only while it still points here; another panel may have
// registered since, and it must stay registered.
ZARNPrintPanel::~ZARNPrintPanel()
{
    if (m_operation->printPanel() == this)
        m_operation->setPrintPanel(nullptr);
}

QString ZARNPrintPanel::saveAsPdfTitle()
{
    return tr("Save as PDF");
}

// Adds showsPreview whatever the caller passes, so a set without it still reports the preview as
// shown.
void ZARNPrintPanel::setOptions(Options options)
{
    m_options = options | showsPreview;
    showOptions();
}

// Shows or hides each setting's label and controls together. The same flags decide in readControls
// what is written, so a hidden setting keeps the value the operation came with.
void ZARNPrintPanel::showOptions()
{
    const auto show = [this](Option option, std::initializer_list<QWidget *> widgets) {
        for (QWidget *widget : widgets)
            widget->setVisible(m_options.testFlag(option));
    };
    show(showsCopies, {ui->printPanel_Copies_Label, ui->printPanel_Copies_Field});
    show(showsPageRange,
         {ui->printPanel_Pages_Label, ui->printPanel_AllPages_Button, ui->printPanel_PageRange_Button,
          ui->printPanel_FromPage_Field, ui->printPanel_ToPage_Label, ui->printPanel_ToPage_Field});
    show(showsPaperSize,
         {ui->printPanel_Paper_Label, ui->printPanel_PaperSize_Text, ui->printPanel_PageSetup_Button});
    show(showsOrientation, {ui->printPanel_Orientation_Label, ui->printPanel_Orientation_PopUp});
    show(showsScaling, {ui->printPanel_Scale_Label, ui->printPanel_Scale_Field});
}

void ZARNPrintPanel::addAccessoryController(ZARNPrintPanelAccessory *accessory)
{
    // Stops the previous accessory's signals from paginating this panel's preview.
    if (m_accessory)
        disconnect(m_accessory, nullptr, this, nullptr);
    m_accessory = accessory;
    if (!accessory)
        return;
    // The layout takes the view into the slot, which becomes visible with its first accessory.
    ui->printPanel_Accessory->layout()->addWidget(accessory->view());
    ui->printPanel_Accessory->show();
    connect(accessory, &ZARNPrintPanelAccessory::previewNeedsDisplay, this, &ZARNPrintPanel::updatePreview);
}

// Tells the PDF item by its null data, since printer items carry their name. A pop-up with nothing
// selected also has null data and so counts as PDF.
bool ZARNPrintPanel::savesAsPdf() const
{
    return ui->printPanel_Printer_PopUp->currentData().toString().isNull();
}

// Loads the operation's settings into the controls with their signals ignored, then calls
// readControls once to write the result back and set what is enabled. It doesn't touch the
// preview; callers follow it with updatePreview.
void ZARNPrintPanel::fillControls()
{
    m_filling = true;
    const QVariantMap &info = m_operation->printInfo();
    QComboBox *printers = ui->printPanel_Printer_PopUp;
    printers->clear();
    const QString chosen = info.value(QVPrintInfo::printerNameKey).toString();
    int chosenIndex = -1;
    for (const ZARNPrinterChoice &printer : ZARNPrintOperation::availablePrinters()) {
        printers->addItem(printer.name, printer.name);
        // A printer named in the settings is matched by name; the default counts only when none is
        // named. With printers A and B, B the default and no name set, the index becomes 1.
        if (printer.name == chosen || (chosen.isEmpty() && printer.isDefault && chosenIndex < 0))
            chosenIndex = printers->count() - 1;
    }
    printers->addItem(saveAsPdfTitle(), QString());
    const QString pdfFile = info.value(QVPrintInfo::pdfFileKey).toString();
    // A PDF path takes precedence over a printer. The PDF item is also the fallback when there is
    // no match, as when the named printer is no longer available, so the index is valid even with
    // no printers at all.
    if (!pdfFile.isEmpty() || chosenIndex < 0)
        chosenIndex = printers->count() - 1;
    printers->setCurrentIndex(chosenIndex);
    ui->printPanel_PdfFile_Field->setText(pdfFile);
    // A missing, zero or negative count shows as 1; the page fields below follow the same rule.
    ui->printPanel_Copies_Field->setValue(std::max(1, info.value(QVPrintInfo::copiesKey, 1).toInt()));
    const bool all = info.value(QVPrintInfo::printAllPagesKey, true).toBool();
    ui->printPanel_AllPages_Button->setChecked(all);
    ui->printPanel_PageRange_Button->setChecked(!all);
    ui->printPanel_FromPage_Field->setValue(std::max(1, info.value(QVPrintInfo::firstPageKey, 1).toInt()));
    ui->printPanel_ToPage_Field->setValue(std::max(1, info.value(QVPrintInfo::lastPageKey, 1).toInt()));
    // Only 1 means landscape; a missing or different value shows as portrait.
    ui->printPanel_Orientation_PopUp->setCurrentIndex(
        info.value(QVPrintInfo::orientationKey).toInt() == 1 ? 1 : 0);
    // Shown in whole percent and rounded, not cut: 0.29 * 100 is slightly below 29 in floating
    // point and would otherwise show as 28.
    ui->printPanel_Scale_Field->setValue(int(std::lround(ZARNPrintInfo::scalingFactor(info) * 100)));
    const QSizeF paper = ZARNPrintInfo::paperSize(info);
    ui->printPanel_PaperSize_Text->setText(tr("%1 × %2 points").arg(paper.width()).arg(paper.height()));
    m_filling = false;
    // The signals above were ignored, so the enabled states and the settings are brought in line
    // here.
    readControls();
}

// Writes the controls into the operation's settings and enables the fields that apply to the
// current choice. It doesn't paginate, so a caller that wants the preview to follow calls
// updatePreview afterwards.
void ZARNPrintPanel::readControls()
{
    const bool pdf = savesAsPdf();
    ui->printPanel_PdfFile_Field->setEnabled(pdf);
    ui->printPanel_ChoosePdfFile_Button->setEnabled(pdf);
    ui->printPanel_PrinterOptions_Button->setEnabled(!pdf);
    const bool range = ui->printPanel_PageRange_Button->isChecked();
    ui->printPanel_FromPage_Field->setEnabled(range);
    ui->printPanel_ToPage_Field->setEnabled(range);
    // Printer name and PDF path exclude each other: one of the two is always written as a null
    // string. That is how fillControls later finds the right item, and why leaving PDF for a
    // printer drops the path from the settings while the field keeps its text.
    m_operation->setPrintInfoValue(QVPrintInfo::printerNameKey,
                                   pdf ? QString() : ui->printPanel_Printer_PopUp->currentData().toString());
    m_operation->setPrintInfoValue(QVPrintInfo::pdfFileKey,
                                   pdf ? ui->printPanel_PdfFile_Field->text() : QString());
    // From here on, only settings whose controls are offered are written; the caller's values for
    // the others stay.
    if (m_options.testFlag(showsCopies))
        m_operation->setPrintInfoValue(QVPrintInfo::copiesKey, ui->printPanel_Copies_Field->value());
    if (m_options.testFlag(showsPageRange)) {
        m_operation->setPrintInfoValue(QVPrintInfo::printAllPagesKey, !range);
        m_operation->setPrintInfoValue(QVPrintInfo::firstPageKey, ui->printPanel_FromPage_Field->value());
        m_operation->setPrintInfoValue(QVPrintInfo::lastPageKey, ui->printPanel_ToPage_Field->value());
    }
    if (m_options.testFlag(showsOrientation))
        m_operation->setPrintInfoValue(QVPrintInfo::orientationKey,
                                       ui->printPanel_Orientation_PopUp->currentData().toInt());
    if (m_options.testFlag(showsScaling))
        m_operation->setPrintInfoValue(QVPrintInfo::scalingFactorKey,
                                       ui->printPanel_Scale_Field->value() / 100.0);
}

void ZARNPrintPanel::updatePreview()
{
    m_preview->paginate();
}

bool ZARNPrintPanel::runModal(QWidget *parent)
{
    // Changing the parent with setParent also sets the window flags, so Qt::Dialog is passed along
    // to keep the panel a window of its own instead of a child drawn inside the parent.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    // Must come before fillControls, which already writes to the operation through readControls; a
    // later copy could not bring back the caller's values.
    m_startingInfo = m_operation->printInfo();
    showOptions();
    fillControls();
    updatePreview();
    setWindowModality(Qt::ApplicationModal);
    if (exec() == QDialog::Accepted)
        return true;
    // Covers Cancel and closing alike, and also undoes what the nested dialogs stored.
    m_operation->setPrintInfo(m_startingInfo);
    return false;
}

// Accepts the panel only when the accessory has ended its edit and a PDF has a path. On either
// refusal it returns without closing, and the user can go on.
void ZARNPrintPanel::print()
{
    if (m_accessory && !m_accessory->commitEditing())
        return;
    readControls();
    // A path of spaces alone counts as missing. The hint goes into the placeholder, and the focus
    // into the field to be filled.
    if (savesAsPdf() && ui->printPanel_PdfFile_Field->text().trimmed().isEmpty()) {
        ui->printPanel_PdfFile_Field->setFocus();
        ui->printPanel_PdfFile_Field->setPlaceholderText(tr("Type the path of the PDF file"));
        return;
    }
    accept();
}

void ZARNPrintPanel::choosePdfFile()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save as PDF"), ui->printPanel_PdfFile_Field->text(), tr("PDF files (*.pdf)"));
    // Cancelling the file dialog gives an empty path and keeps the old one. Setting the text fires
    // textChanged, which stores the path.
    if (!path.isEmpty())
        ui->printPanel_PdfFile_Field->setText(path);
}

void ZARNPrintPanel::runPrinterOptions()
{
    // Made on first use and kept for the panel's lifetime, because applyPrinterOptions later reads
    // duplex, colour, collation and page order from it.
    if (!m_optionsPrinter)
        m_optionsPrinter = std::make_unique<QPrinter>();
    m_optionsPrinter->setOutputFormat(QPrinter::NativeFormat);
    ZARNPrintInfo::applyPrintInfo(m_operation->printInfo(), *m_optionsPrinter);
    // Taken from the field, since the settings get the field's count only when copies are offered.
    m_optionsPrinter->setCopyCount(ui->printPanel_Copies_Field->value());
    QPrintDialog dialog(m_optionsPrinter.get(), this);
    dialog.setObjectName(QStringLiteral("printPanel_PrinterOptions_Dialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // What the printer's dialog changed comes back into the panel's settings.
    m_operation->setPrintInfo(ZARNPrintInfo::printInfoOf(*m_optionsPrinter, m_operation->printInfo()));
    m_operation->setPrintInfoValue(QVPrintInfo::printerNameKey, m_optionsPrinter->printerName());
    m_operation->setPrintInfoValue(QVPrintInfo::copiesKey, m_optionsPrinter->copyCount());
    // Shows the values that came back. The PDF path is empty at this point, as the button is
    // enabled only for a printer, so fillControls selects by the printer name just stored.
    fillControls();
    updatePreview();
}

// Copies choices made in the printer's own dialog to the printer about to print. Without a visit
// to that dialog, or when the output is not native, the given printer stays as it is.
void ZARNPrintPanel::applyPrinterOptions(QPrinter &printer) const
{
    if (!m_optionsPrinter || printer.outputFormat() != QPrinter::NativeFormat)
        return;
    printer.setDuplex(m_optionsPrinter->duplex());
    printer.setColorMode(m_optionsPrinter->colorMode());
    printer.setCollateCopies(m_optionsPrinter->collateCopies());
    printer.setPageOrder(m_optionsPrinter->pageOrder());
}

void ZARNPrintPanel::runPageSetup()
{
    // A temporary printer that carries the settings into the page dialog and back; nothing of it
    // is kept after the values are stored.
    QPrinter printer;
    ZARNPrintInfo::applyPrintInfo(m_operation->printInfo(), printer);
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printPanel_PageSetup_Dialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_operation->setPrintInfo(ZARNPrintInfo::printInfoOf(printer, m_operation->printInfo()));
    fillControls();
    updatePreview();
}
