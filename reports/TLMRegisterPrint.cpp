// The register's print: a print view over the given rows and columns, the panel with the
// register's options, margins of 54 points, and the options kept as preferences once printed.
#include "reports/TLMAccountEntryPrintAccessoryView.h"
#include "reports/TLMAccountEntryPrintView.h"
#include "reports/TLMRegisterPrintServices.h"

#include "platform/QVPrintInfo.h"
#include "widgets/printing/ZARNPrintOperation.h"
#include "widgets/printing/ZARNPrintPanel.h"

// The view, the operation, the accessory and the panel point to one another while the panel runs,
// so all four live on this function's stack until runOperation has returned. Their order matters
// too: locals go in reverse, so the panel and the accessory go before the operation, and the
// operation before the view it prints.
TLMRegisterPrintResult TLMPrintRegister(const TLMRegisterPrint &print, QWidget *parent)
{
    TLMAccountEntryPrintView view(print.document);
    view.setRegisterFont(print.registerFont);
    view.setRowData(print.rows);
    view.setColumnsFromTableColumns(print.columns);
    view.setTotalString(print.totalString);
    view.setBalanceString(print.balanceString);
    view.setAccountName(print.accountName);

    const std::unique_ptr<ZARNPrintOperation> operation =
        ZARNPrintOperation::printOperationWithView(&view, print.printInfo);
    // These values are set after the operation was made from print.printInfo, so they replace a
    // page range or margins that the document's settings carry.
    operation->setPrintInfoValue(QVPrintInfo::printAllPagesKey, true);
    for (const QString &key : {QVPrintInfo::leftMarginKey, QVPrintInfo::rightMarginKey,
                               QVPrintInfo::bottomMarginKey, QVPrintInfo::topMarginKey})
        operation->setPrintInfoValue(key, 54.0);

    TLMAccountEntryPrintAccessoryView accessory;
    accessory.setPrintView(&view);
    accessory.setPrintOperation(operation.get());
    ZARNPrintPanel panel(operation.get());
    panel.setObjectName(QStringLiteral("registerPrintPanel"));
    // The new flags are joined to the panel's present options; assigning them alone would drop
    // what the panel shows by default.
    panel.setOptions(panel.options() | ZARNPrintPanel::showsPreview | ZARNPrintPanel::showsOrientation);
    panel.addAccessoryController(&accessory);

    switch (operation->runOperation(parent)) {
    case ZARNPrintOperation::Result::printed:
        accessory.storePreferences();
        return TLMRegisterPrintResult::printed;
    case ZARNPrintOperation::Result::cancelled:
        return TLMRegisterPrintResult::cancelled;
    case ZARNPrintOperation::Result::failed:
        break;
    }
    return TLMRegisterPrintResult::failed;
}
