// The text export's accessory, from the layout file "TextExport": the export accessory's choices,
// comma- or tab-separated data, and whether split line items get rows of their own and their
// entries keep their amounts.
#pragma once

#include "mainwindow/export/TLMExportAccessoryView.h"

#include <QPointer>

#include <memory>

class QFileDialog;

namespace Ui {
class TextExport;
}

class TLMTextExportAccessoryView : public TLMExportAccessoryView
{
    Q_OBJECT
public:
    explicit TLMTextExportAccessoryView(QWidget *parent = nullptr);
    ~TLMTextExportAccessoryView() override;

    static TLMTextExportAccessoryView &sharedTextExportAccessoryView();

    // 0 comma-separated, 10 tab-separated.
    int dataFormat() const;
    // A format of neither tag changes nothing.
    void setDataFormat(int format);
    // "txt" for tab-separated data, else "csv".
    static QString extensionOfDataFormat(int format);

    bool includeSplitLineItems() const;
    // Also enables the parent-amounts box exactly when it is on.
    void setIncludeSplitLineItems(bool include);
    bool includeParentEntryAmounts() const;
    void setIncludeParentEntryAmounts(bool include);

    // The panel whose file type follows the data format while it is shown; null for none.
    void setSavePanel(QFileDialog *panel);

private:
    // The panel offers the extension of the chosen format at once, in its name field too.
    void dataFormat_Matrix();
    void includeSplitLineItemsButton();

    std::unique_ptr<Ui::TextExport> form;
    QPointer<QFileDialog> savePanel;
};
