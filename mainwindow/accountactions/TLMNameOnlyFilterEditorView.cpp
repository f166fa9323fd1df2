/*
 * Lays out one row with a label and a field, and writes each edit straight into the filter passed
 * in. There is no pending copy to apply or drop, so the filter must outlive the view.
 */
#include "mainwindow/accountactions/TLMNameOnlyFilterEditorView.h"

#include "model/filters/TLMFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TLMNameOnlyFilterEditorView::TLMNameOnlyFilterEditorView(const QRect &frame, TLMFilter &filter,
                                                         QWidget *parent)
    : TLMFilterEditorView(parent), edited(filter)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *label = new QLabel(tr("Name:"), this);
    name = new QLineEdit(filter.name(), this);
    name->setObjectName(QStringLiteral("filterView_Name_Field"));
    name->setAccessibleName(tr("Smart folder name"));
    label->setBuddy(name);
    row->addWidget(label);
    row->addWidget(name, 1);
    // Connected after the field got its first text, so building the view renames nothing.
    connect(name, &QLineEdit::textChanged, this, [this](const QString &text) { edited.setName(text); });
    // The frame's height is a minimum: 10 points given for a row that needs 24 become 24.
    setGeometry(QRect(frame.topLeft(), QSize(frame.width(), std::max(frame.height(), sizeHint().height()))));
}

QWidget *TLMNameOnlyFilterEditorView::initialFirstResponder() const
{
    return name;
}
