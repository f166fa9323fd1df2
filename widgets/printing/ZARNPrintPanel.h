// The program's one print dialog: the printer (CUPS's, then "Save as PDF" with its file), the
// printer's own options, paper, orientation, scale, copies and pages, a live preview of the print
// and one slot for the caller's accessory. Its controls change a copy of the operation's settings
// as they change, so that the preview shows what Print prints.
#pragma once

#include "widgets/printing/ZARNPrintOperation.h"

#include <QDialog>
#include <QVariantMap>

#include <memory>

class QPrinter;
class ZARNPrintPanelAccessory;
class ZARNPrintPreview;
namespace Ui {
class PrintPanel;
}

class ZARNPrintPanel : public QDialog, public ZARNPrintPanelRunner
{
    Q_OBJECT

public:
    // What a caller offers; the preview always shows.
    enum Option {
        showsCopies = 0x1,
        showsPageRange = 0x2,
        showsPaperSize = 0x4,
        showsOrientation = 0x8,
        showsScaling = 0x10,
        showsPreview = 0x20000,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // The panel of `operation`, which it gives itself to until it goes.
    explicit ZARNPrintPanel(ZARNPrintOperation *operation, QWidget *parent = nullptr);
    ~ZARNPrintPanel() override;

    Options options() const { return m_options; }
    void setOptions(Options options);
    // The accessory's view goes into the slot; the panel does not own the accessory.
    void addAccessoryController(ZARNPrintPanelAccessory *accessory);
    ZARNPrintPanelAccessory *accessory() const { return m_accessory; }
    ZARNPrintPreview *preview() const { return m_preview; }

    // Shows the panel over `parent` until Print (true, the operation's settings then hold the
    // panel's) or Cancel (false, they stay as they were).
    bool runModal(QWidget *parent) override;
    void applyPrinterOptions(QPrinter &printer) const override;
    // The title of the pop-up's last item.
    static QString saveAsPdfTitle();

private:
    void fillControls();
    void showOptions();
    void readControls();
    void updatePreview();
    void choosePdfFile();
    void runPrinterOptions();
    void runPageSetup();
    void print();
    bool savesAsPdf() const;

    std::unique_ptr<Ui::PrintPanel> ui;
    ZARNPrintOperation *m_operation;
    ZARNPrintPreview *m_preview = nullptr;
    ZARNPrintPanelAccessory *m_accessory = nullptr;
    Options m_options =
        Options(showsCopies | showsPageRange | showsPaperSize | showsOrientation | showsScaling);
    QVariantMap m_startingInfo;
    std::unique_ptr<QPrinter> m_optionsPrinter;
    bool m_filling = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZARNPrintPanel::Options)
