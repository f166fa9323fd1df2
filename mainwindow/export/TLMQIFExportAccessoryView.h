// The QIF export's accessory, from the layout file "QIFExport".
#pragma once

#include "mainwindow/export/TLMExportAccessoryView.h"

#include <memory>

namespace Ui {
class QIFExport;
}

class TLMQIFExportAccessoryView : public TLMExportAccessoryView
{
    Q_OBJECT
public:
    explicit TLMQIFExportAccessoryView(QWidget *parent = nullptr);
    ~TLMQIFExportAccessoryView() override;

    // The one every QIF export shows, made on first use; it lives as long as the program.
    static TLMQIFExportAccessoryView &sharedQIFExportAccessoryView();

private:
    std::unique_ptr<Ui::QIFExport> form;
};
