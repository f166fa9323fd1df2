// An image well that works as a pop-up button: one image, fitted into `preferredImageSize` and
// centred, on a white bevelled background with a small down arrow in its lower right corner. A
// click, Space, Up or Down pops its menu up with the selected item over the well; the chosen item's
// action goes to its receiver, the well itself selects nothing on a click. The caller fills the
// menu, reacts to the items and sets the shown image.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

class QAction;
class QMenu;

class ZARNImageViewPopUpButton : public QWidget
{
    Q_OBJECT
public:
    explicit ZARNImageViewPopUpButton(QWidget *parent = nullptr);

    QImage image() const { return shownImage; }
    void setImage(const QImage &image);

    // The menu of items (empty title, items not enabled automatically), owned by the well.
    QMenu *menu() const { return itemMenu; }

    // Every item is turned off; an item of the menu is turned on and selected, anything else
    // selects the menu's first item, left off, or nothing in an empty menu.
    void selectItem(QAction *item);
    // An index outside the menu does nothing.
    void selectItemAtIndex(int index);
    void selectItemWithTag(qint64 tag);
    QAction *selectedItem() const { return selected; }
    // -1 with nothing selected.
    int selectedItemIndex() const;

    void removeAllItems();
    // Null does nothing; an item that is now the menu's only item is selected.
    void addItem(QAction *item);
    void insertItem(QAction *item, int index);
    QAction *addItemWithTitle(const QString &title);
    QAction *lastItem() const;

    QSizeF preferredImageSize() const { return preferredSize; }
    void setPreferredImageSize(const QSizeF &size);

    // Where the image is drawn: its size fitted into the preferred size keeping its aspect ratio,
    // centred in the bounds, its origin on whole points. Null without an image.
    QRectF imageRect() const;
    // Pops the menu up on the selected item, as a click does; nothing while disabled or empty.
    void popUpMenu();
    QSize sizeHint() const override { return {48, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void drawBorder(QPainter &painter) const;
    void selectIfOnlyItem(QAction *item);

    QImage shownImage;
    QMenu *itemMenu = nullptr;
    QAction *selected = nullptr;
    QSizeF preferredSize{40, 20};
};
