// The completing combo box's list: a one-column list in a pop-up frame below the field. Like a
// completer's pop-up it leaves the keyboard to the field: keys that choose in the list (arrows,
// pages, Home, End, Return, Escape) go to the cell, every other key goes on to the field, so the user
// types on while the list is open. Clicks choose through the cell as well; the list never selects
// by itself. Rows are painted by QVComboBoxItemDelegate.
#pragma once

#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QFrame>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

class QListView;

// What the list asks of the box it belongs to (QVComboBoxCell): its items and highlight, and what
// to do with the user's keys and clicks.
class QVComboBoxListOwner
{
public:
    virtual ~QVComboBoxListOwner() = default;
    virtual qint64 numberOfItems() const = 0;
    virtual std::optional<QString> itemStringAtIndex(qint64 index) const = 0;
    virtual bool shouldSelectItemAtIndex(qint64 index) const = 0;
    virtual qint64 indentationForItemAtIndex(qint64 index) const = 0;
    virtual QString substringToHighlight() const = 0;
    virtual void listKeyPressed(int key) = 0;
    virtual void listRowPressed(qint64 row) = 0;
    virtual void listRowReleased(qint64 row) = 0;
    virtual void listClosed() = 0;
    virtual void listRowsShown() = 0;
    // Whether a point of the field is on its list button.
    virtual bool isListButtonPoint(const QPoint &point) const = 0;
};

class QVComboBoxListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QVComboBoxListModel(QVComboBoxListOwner *cell, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Disabled items are neither enabled nor selectable.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void reload();

private:
    QVComboBoxListOwner *cell;
};

// Widths of text in one font, quick for the plain Latin text of payee and category names: the
// advances of its characters are summed from a table filled once per character, where shaping every
// item of a list of many thousands would take most of the time the list needs to open. Kerning moves
// such text by a fraction of a point a pair, so the sum is padded by a point per eight characters.
// Any other text is measured in full.
class QVComboBoxTextWidths
{
public:
    explicit QVComboBoxTextWidths(const QFont &font);
    const QFont &font() const { return measuredFont; }
    int width(const QString &text);

private:
    static constexpr int tableSize = 0x250;
    QFont measuredFont;
    QFontMetricsF metrics;
    std::vector<qreal> advances;
};

// Paints an item: indented as the data source says, the owner's `substringToHighlight` in bold
// (QVBoldFontCache) in enabled items, disabled items greyed.
class QVComboBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QVComboBoxItemDelegate(QVComboBoxListOwner *cell, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The text's width with its bold part, without the indentation (the widening adds the largest).
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int textMargin = 4;
    // Forgets the measured widths: the items, the highlight or the font changed.
    void forgetWidths() const { widths.clear(); }

private:
    QVComboBoxListOwner *cell;
    // Each row's width once measured (-1: not yet), for the font they were measured in; the list
    // is measured every time it opens.
    mutable std::vector<int> widths;
    mutable std::optional<QVComboBoxTextWidths> plainWidths;
    mutable std::optional<QVComboBoxTextWidths> boldWidths;
};

class QVComboBoxListWindow : public QFrame
{
    Q_OBJECT
public:
    // A pop-up window of `field`, which it is made a child of (so that the field keeps editing while
    // the list is open).
    QVComboBoxListWindow(QVComboBoxListOwner *cell, QWidget *field);

    QListView *listView() const { return list; }
    QVComboBoxListModel *listModel() const { return model; }
    // The rows shown at most before the list scrolls.
    static constexpr int numberOfVisibleItems = 10;
    int rowHeight() const;
    // Places the window at the field's width, high enough for the visible rows: below the field,
    // or above it when below it would cover the default or cancel button of the field's window.
    void placeByField();
    // Scrolls `row` to the top, now or as soon as the list is laid out.
    void scrollRowToTop(int row);
    void selectRow(int row);
    // The width the widest item needs (ZARNNSTableColumnAdditions::dataWidth), measured again only
    // when the items, the highlight or the font changed since.
    int widestItemWidth();
    // The items or the highlight changed.
    void itemsChanged();
    void highlightChanged();
    int selectedRow() const;
    // A view shown above the list across the window's width, at its own height (none: null). The
    // window does not resize for it: its owner does.
    QWidget *topView() const { return top; }
    void setTopView(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Whether a list at `frame` (global) hides a button that ends the field's window.
    bool coversEndingButton(const QRect &frame) const;
    bool fitsOnScreen(const QRect &frame) const;

    QVComboBoxListOwner *cell;
    QWidget *field;
    QListView *list;
    QVComboBoxListModel *model;
    QVComboBoxItemDelegate *itemDelegate;
    QWidget *top = nullptr;
    int pendingTopRow = -1;
    std::optional<int> widest;
    QFont widestFont;
};
