// The selection background of a font menu item: a rounded highlight, 5 points in from either side of
// the item. The item shows and hides it (QVFontMenuItemView::updateSelectionLayer).
#pragma once

#include <QWidget>

class QVFontMenuItemSelectionView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 4.0;

    explicit QVFontMenuItemSelectionView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
