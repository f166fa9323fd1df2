// The kit's pop-up button: a kit push button with its own menu, a selected item and a pull-down
// mode. In pop-up mode the menu opens with the selected item over the button, in pull-down mode
// below it (4 points down, moved by `pullDownOffset`). Space, Up and Down open it as a click does;
// right clicks are swallowed. Choosing an item triggers its action, which reaches its receiver also
// while a modal window runs; the button's selection changes only through selectItemAtIndex and its
// kin. Assistive technology's press action opens the menu.
#pragma once

#include "widgets/buttons/ZARNButton.h"

#include <QPoint>

class QAction;
class QMenu;
class ZARNPopUpButton;

// Asked just before the menu opens; optional.
class ZARNPopUpButtonDelegate : public ZARNButtonDelegate
{
public:
    virtual void popUpButtonWillDisplayMenu(ZARNPopUpButton *, QMenu *) {}
};

class ZARNPopUpButton : public ZARNButton
{
    Q_OBJECT
public:
    explicit ZARNPopUpButton(QWidget *parent = nullptr);

    // The menu (titled "Untitled" at first), owned by the button. Hides QPushButton's menu: the
    // button opens it itself.
    QMenu *menu() const { return popUpMenu; }
    void setMenu(QMenu *menu);

    bool pullsDown() const { return pullDown; }
    void setPullsDown(bool pullsDown) { pullDown = pullsDown; }
    // Added to where a pull-down menu opens; y points down.
    QPoint pullDownOffset() const { return offset; }
    void setPullDownOffset(const QPoint &pullDownOffset) { offset = pullDownOffset; }

    // Nothing happens for an index not below the item count. Otherwise every item is turned off;
    // an item's index turns it on and makes its text the title; a negative one selects nothing and
    // leaves the title.
    void selectItemAtIndex(qsizetype index);
    void selectItemWithTag(qint64 tag);
    QAction *selectedItem() const;
    qsizetype selectedItemIndex() const { return selectionIndex; }
    // The selected item's tag; -1 with none selected.
    qint64 selectedTag() const;
    QAction *itemWithTag(qint64 tag) const;
    void removeAllItems();
    // Ignores null.
    void addItem(QAction *item);
    // A new checkable item with that text, no action and no shortcut.
    QAction *addItemWithTitle(const QString &title);
    QAction *lastItem() const;

    // Opens the menu, as a click does; nothing while disabled.
    void popUpMenuNow();

protected:
    // The title shown: the selected item's text. A subclass that draws its title itself overrides it.
    virtual void setTitle(const QString &title) { setText(title); }
    void initStyleOption(QStyleOptionButton *option) const override;
    QSize sizeHint() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QMenu *popUpMenu = nullptr;
    bool pullDown = false;
    QPoint offset;
    qsizetype selectionIndex = 0;
};
