// The least editor of a smart folder: its name row alone, a label and a field that renames the
// filter as the user types. Its height is the row's; it never changes size by itself.
#pragma once

#include "mainwindow/services/TLMFilterEditorServices.h"

class QLineEdit;

class TLMNameOnlyFilterEditorView : public TLMFilterEditorView
{
    Q_OBJECT
public:
    TLMNameOnlyFilterEditorView(const QRect &frame, TLMFilter &filter, QWidget *parent);

    TLMFilter &filter() const override { return edited; }
    QWidget *initialFirstResponder() const override;
    QLineEdit *nameField() const { return name; }

private:
    TLMFilter &edited;
    QLineEdit *name = nullptr;
};
