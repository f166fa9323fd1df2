// The background of the template editor's side panel: a vertical gradient from a pale blue at the top
// to a paler one at the bottom.
#pragma once

#include <QWidget>

class TLMCheckTemplateEditorSidebarView : public QWidget
{
    Q_OBJECT
public:
    explicit TLMCheckTemplateEditorSidebarView(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};
