// The save panel of the exports: the package file dialog titled for its export, with the export's
// accessory below the file list, offering one extension and suggesting "<program> Export".
#pragma once

#include <QString>

#include <functional>

class QWidget;
class TLMExportAccessoryView;

// The chosen path, or null when the panel was cancelled.
using TLMExportSavePanel = std::function<QString(
    QWidget *window, const QString &title, const QString &extension, TLMExportAccessoryView &accessory)>;
QString TLMRunExportSavePanel(QWidget *window, const QString &title, const QString &extension,
                              TLMExportAccessoryView &accessory);
// The panel the export commands run: the real one unless a test gives another (null restores it).
void TLMSetExportSavePanel(TLMExportSavePanel panel);
const TLMExportSavePanel &TLMCurrentExportSavePanel();
