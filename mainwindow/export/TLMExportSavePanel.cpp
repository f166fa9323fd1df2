/*
 * Runs the export save dialog through one replaceable function held for the whole program. The
 * default function builds the dialog on the stack, lends it the caller's accessory while it runs
 * modally, and takes the accessory back before the dialog is destroyed.
 */
#include "mainwindow/export/TLMExportSavePanel.h"

#include "mainwindow/export/TLMTextExportAccessoryView.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QCoreApplication>
#include <QGridLayout>

namespace {

TLMExportSavePanel &installedPanel()
{
    static TLMExportSavePanel panel = TLMRunExportSavePanel;
    return panel;
}

} // namespace

QString TLMRunExportSavePanel(QWidget *window, const QString &title, const QString &extension,
                              TLMExportAccessoryView &accessory)
{
    TLMPackageFileDialog panel(window, title, QString());
    panel.setObjectName(QStringLiteral("exportPanel"));
    panel.setAccessibleName(title);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setLabelText(QFileDialog::FileName, QObject::tr("Export as:"));
    panel.setLabelText(QFileDialog::Accept, QObject::tr("Export"));
    panel.setDefaultSuffix(extension);
    panel.setNameFilter(QStringLiteral("*.%1").arg(extension));
    panel.selectFile(QObject::tr("%1 Export").arg(QCoreApplication::applicationName()) + QLatin1Char('.') +
                     extension);
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
        grid->addWidget(&accessory, grid->rowCount(), 0, 1, grid->columnCount());
    // Taking a widget out of its parent hides it, so an accessory used before has to be shown
    // again.
    accessory.show();
    auto *text = qobject_cast<TLMTextExportAccessoryView *>(&accessory);
    if (text)
        text->setSavePanel(&panel);
    const bool chosen = panel.exec() == QDialog::Accepted;
    if (text)
        text->setSavePanel(nullptr);
    // The dialog deletes its child widgets when it goes out of scope, so the accessory must leave
    // it first.
    accessory.setParent(nullptr); // kept for the next panel
    return chosen ? panel.chosenPath() : QString();
}

void TLMSetExportSavePanel(TLMExportSavePanel panel)
{
    // An empty function becomes the default, so the stored one can be called unchecked.
    installedPanel() = panel ? std::move(panel) : TLMRunExportSavePanel;
}

const TLMExportSavePanel &TLMCurrentExportSavePanel()
{
    return installedPanel();
}
