// The completing combo box's behaviour, apart from the control it serves (QVComboBox, a line edit):
// - completion that keeps the letters as the user typed them and takes only the added tail from the
//   first item (in list order) that begins with the typing;
// - a list of its own (QVComboBoxListWindow) that opens by itself while the user types, when
//   `automaticallyPopsUp` is on and the delegate does not refuse, closes when the delegate says so,
//   and scrolls so that one item shows above the best match;
// - choices that keep the typed letter case while the user types or moves with the arrow keys, and
//   take the item's own spelling on Return or a click in the list; at the end of editing a text that
//   equals an item but for letter case takes the item's spelling;
// - disabled items (text ending in QVComboBoxCellAdditions::disabledItemMark), never chosen;
// - the list widened once per opening to its widest item and kept inside the screen;
// - a table look (viewMode 0 inside a table, or 2): no frame, the text in the title rect.
// Items come from the data source when `usesDataSource` is on, else from `objectValues`. The data
// source and the delegate are not owned. Items are read once per reload (`reloadData`): an item the
// data source cannot give (an exception, an index outside the list) is logged once and can never be
// chosen.
#pragma once

#include "widgets/comboboxes/QVComboBoxCellDataSource.h"
#include "widgets/comboboxes/QVComboBoxCellDelegate.h"
#include "widgets/comboboxes/QVComboBoxCurrentEvent.h"
#include "widgets/comboboxes/QVComboBoxListWindow.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <optional>
#include <vector>

class QListView;

// Tells whether the field is cutting or deleting, so that completion stays away meanwhile: set for
// the time of a cut and of every delete key and command of the field.
class QVComboBoxCellFieldEditor
{
public:
    bool isCuttingOrDeleting() const { return cuttingOrDeleting; }

    class Scope
    {
    public:
        explicit Scope(QVComboBoxCellFieldEditor &editor) : editor(editor), previous(editor.cuttingOrDeleting)
        {
            editor.cuttingOrDeleting = true;
        }
        ~Scope() { editor.cuttingOrDeleting = previous; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        QVComboBoxCellFieldEditor &editor;
        bool previous;
    };

private:
    bool cuttingOrDeleting = false;
};

class QVComboBoxCell : public QObject, public QVComboBoxListOwner
{
    Q_OBJECT
public:
    // Serves `controlView`, which owns it.
    explicit QVComboBoxCell(QLineEdit *controlView);
    ~QVComboBoxCell() override;

    QLineEdit *controlView() const { return control; }
    QString stringValue() const;
    virtual void setStringValue(const QString &value);

    // Items.
    bool usesDataSource() const { return dataSourceUsed; }
    void setUsesDataSource(bool uses);
    QVComboBoxCellDataSource *dataSource() const { return source; }
    void setDataSource(QVComboBoxCellDataSource *dataSource);
    QStringList objectValues() const { return items; }
    void setObjectValues(const QStringList &values);
    qint64 numberOfItems() const override;
    // The item's text; nothing for an item the data source cannot give.
    std::optional<QString> itemStringAtIndex(qint64 index) const override;
    // The item's indentation in points (0 without an answer).
    qint64 indentationForItemAtIndex(qint64 index) const override;
    qint64 indexOfSelectedItem() const;
    // The largest indentation over all items (until the next reload); 0 when the data source does
    // not answer.
    qint64 deepestIndentation() const;

    // The owner's part.
    QVComboBoxCellDelegate *delegate() const { return cellDelegate; }
    void setDelegate(QVComboBoxCellDelegate *delegate) { cellDelegate = delegate; }
    bool automaticallyPopsUp() const { return popsUpAutomatically; }
    void setAutomaticallyPopsUp(bool pops) { popsUpAutomatically = pops; }
    QString substringToHighlight() const override { return highlight; }
    void setSubstringToHighlight(const QString &substring);
    bool reloadOnNextPopUp() const { return reloadBeforePopUp; }
    void setReloadOnNextPopUp(bool reload) { reloadBeforePopUp = reload; }
    bool preserveStringValueAfterSelectingItem() const { return preserveAfterSelecting; }
    void setPreserveStringValueAfterSelectingItem(bool preserve) { preserveAfterSelecting = preserve; }
    // 0: the table look inside a table, else the plain look; 2: always the table look.
    qint64 viewMode() const { return mode; }
    void setViewMode(qint64 viewMode);
    bool isTableStyle() const;

    // State of the list.
    bool isListShowing() const;
    // Opens (popUp) or closes the list.
    void setListShowing(bool showing);
    bool isPoppingUp() const { return poppingUp; }
    bool menuIsVisible() const { return menuVisible; }
    bool doingTableViewMagic() const { return doingMagic; }
    bool tableViewResized() const { return resized; }
    qint64 initialTableViewWindowWidth() const { return initialListWidth; }
    qint64 clickedItemIndex() const { return clickedItem; }
    QListView *tableView() const;
    QVComboBoxListWindow *listWindow() const { return list; }

    // The event being handled and the field's cutting or deleting.
    QVComboBoxCurrentEvent &currentEvent() { return event; }
    QVComboBoxCellFieldEditor &fieldEditor() { return editor; }
    // A deleting key, a cut or a delete command: no completion, no opening.
    bool isDeleting() const;

    // The typed text completed from the list; null for no completion.
    QString completedString(const QString &typed) const;
    // The field's text changed by the user's typing: completion, then opening, closing and scrolling.
    virtual void textDidChange();
    // The field lost its editing: the list closes and the text takes the list's spelling.
    virtual void endEditing();
    // Editing begins in `view` (the box itself, or the table whose row it edits), over `frame` in
    // the coordinates of the box's parent, or of the table.
    virtual void selectWithFrame(const QRect &frame, QWidget *view);
    // Opens the list (nothing when it is showing).
    void popUp();
    // Opens the list by itself.
    void QVpopUp();
    virtual void selectItemAtIndex(qint64 index);
    bool shouldSelectItemAtIndex(qint64 index) const override;
    void scrollItemAtIndexToTop(qint64 index);
    // Reads the items again, and widens the open list again.
    virtual void reloadData();
    // Widens the list window to its widest item and keeps it on the screen.
    virtual void doTableViewMagic();

    // The text's rect within `bounds`: in the table look a line of the font's height, 2 points in,
    // ending 20 points before the right edge (where the list button is).
    QRect titleRectForBounds(const QRect &bounds) const;
    // Whether a click at `point` of the control is on the list button.
    bool isListButtonPoint(const QPoint &point) const override;

    // The list's rows as they are chosen from, for the list window.
    void listKeyPressed(int key) override;
    void listRowPressed(qint64 row) override;
    void listRowReleased(qint64 row) override;
    void listClosed() override;
    void listRowsShown() override;

Q_SIGNALS:
    // An enabled item was clicked in the list.
    void activated(qint64 index);

private:
    void loadItems() const;
    // Choosing as such: the list selects the row and the field shows the item as it is spelt.
    void selectItemWithoutKeepingCase(qint64 index);
    qint64 nextSelectableRow(qint64 from, int step) const;
    std::optional<qint64> lookUp(const QString &text) const;
    QString completedForLookup(const QString &prefix) const;
    void selectAllOfField();

    QPointer<QLineEdit> control;
    QVComboBoxListWindow *list = nullptr;
    QVComboBoxCellDataSource *source = nullptr;
    QVComboBoxCellDelegate *cellDelegate = nullptr;
    QStringList items;
    bool dataSourceUsed = false;
    // Items as last read: the count, and each item once it was asked for (nothing: not read yet).
    mutable std::optional<qint64> itemCount;
    mutable std::vector<std::optional<std::optional<QString>>> itemCache;
    mutable std::optional<qint64> deepestKnown;
    QString highlight;
    QVComboBoxCurrentEvent event;
    QVComboBoxCellFieldEditor editor;
    qint64 mode = 0;
    qint64 initialListWidth = 0;
    qint64 clickedItem = -1;
    qint64 selectedItem = -1;
    bool popsUpAutomatically = false;
    bool poppingUp = false;
    bool reloadBeforePopUp = false;
    bool preserveAfterSelecting = false;
    bool doingMagic = false;
    bool resized = false;
    bool menuVisible = false;
};
