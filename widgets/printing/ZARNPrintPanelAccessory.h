// What a caller adds to the print panel: its own controls, a summary of their values, the end of an
// edit under way before the print, and a signal that its values changed and the preview must be
// drawn again.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QWidget;

class ZARNPrintPanelAccessory : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // The controls, shown in the panel's accessory slot; owned by the accessory.
    virtual QWidget *view() = 0;
    // Pairs of a value's name and its value, for a summary of the print's settings.
    virtual QList<QPair<QString, QString>> localizedSummaryItems() const = 0;
    // Ends an edit under way; false when the edit cannot end (the print waits).
    virtual bool commitEditing() = 0;

Q_SIGNALS:
    void previewNeedsDisplay();
};
