// The search field of an entry list. The magnifying glass at its start, and the down arrow,
// open its menu of filter choices; the button at its end, shown while it holds text, cancels the
// search. Ctrl+Backspace deletes everything before the insertion point instead of the word before
// it. Each change the user makes to the text is sent at once (textEdited), so that the list
// narrows as the user types.
#pragma once

#include <QLineEdit>
#include <QPointer>

class QAction;
class QMenu;

class TLMQuickFilterField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLMQuickFilterField(QWidget *parent = nullptr);

    // The menu the magnifying glass opens; the field does not own it.
    QMenu *searchMenuTemplate() const { return menu; }
    void setSearchMenuTemplate(QMenu *menuTemplate);
    // Opens the menu under the field, as a click on the magnifying glass does.
    void popUpSearchMenu();
    // Puts the magnifying glass and the cancel button back as a fresh field shows them.
    void resetSearchButtons();

    QAction *searchButton() const { return searchAction; }
    QAction *cancelButton() const { return cancelAction; }

Q_SIGNALS:
    void cancelButtonClicked();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static bool isDeleteToLineStart(const QKeyEvent *event);

    QPointer<QMenu> menu;
    QAction *searchAction = nullptr;
    QAction *cancelAction = nullptr;
};
