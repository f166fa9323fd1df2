// The outline of the window's registers. It selects entries rather than rows: an entry shown
// expanded is selected or deselected with its split rows as one block, whoever changes the selection
// (the mouse, the keys or the program), because every change passes through its selection model. Up
// and Down move from entry to entry over split rows, Left first reduces the selection to entry rows,
// Ctrl+T selects today's entry, and a void entry's rows are struck through.
#pragma once

#include "widgets/outlines/ZARNOutlineView.h"

#include <QItemSelectionModel>

#include <functional>

#include <vector>

class QAction;
class QMimeData;
class TLMAccount;
class TLMAccountEntry;

class TLMAccountEntryOutlineView : public ZARNOutlineView
{
    Q_OBJECT
public:
    // The menu tag of the item that is enabled while the window shows no sheet.
    static constexpr int noSheetMenuTag = 33;

    explicit TLMAccountEntryOutlineView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    TLMAccount *account() const { return shownAccount; }
    void setAccount(TLMAccount *account) { shownAccount = account; }
    bool canCopy() const { return copies; }
    void setCanCopy(bool can) { copies = can; }
    bool canPaste() const { return pastes; }
    void setCanPaste(bool can) { pastes = can; }
    bool copyWithBaseCurrencyConversion() const { return convertsCopies; }
    void setCopyWithBaseCurrencyConversion(bool convert) { convertsCopies = convert; }
    // Whether a click may leave no row selected.
    bool allowsEmptySelection() const { return emptySelectionAllowed; }
    void setAllowsEmptySelection(bool allows) { emptySelectionAllowed = allows; }
    // Whether the window shows a sheet, for the item of `noSheetMenuTag`.
    void setSheetShownQuery(std::function<bool()> query) { sheetShown = std::move(query); }

    // Selection by blocks; rows are visible rows, ascending. The rows go through the block rule
    // here, without being read back from a selection.
    void selectRowIndexes(const std::vector<qint64> &rows, bool extend) override;
    // Every row holds every expanded entry whole: the block rule has nothing to add.
    void selectAll() override;
    void selectRow(qint64 row, bool extend) { selectRowIndexes({row}, extend); }
    // Deselects the row's entry with its split rows, unless it is the last selected entry.
    void deselectRow(qint64 row);
    // The rows `proposed` (ascending) becomes under the block rule: every expanded entry met goes in
    // or out whole; out only when the click on `clicked` (-1 for none) took one of its rows out and
    // something else stays selected or the selection may be empty.
    std::vector<qint64> applyBlockRule(const std::vector<qint64> &proposed, qint64 clicked) const;
    // Whether the row shows an entry (a top-level item) rather than a split line.
    bool isEntryRow(qint64 row) const;
    // The rows from the entry row `row` to its last split row while it is shown expanded.
    qint64 blockLength(qint64 row) const;

    void selectFirstEntryWithTodaysDate();
    // Whether a menu item may be chosen: by its object name ("copy", "paste", "selectAll") or the tag
    // held as its data.
    bool validateMenuItem(const QAction &item) const;
    // The clipboard (TLMAccountEntryOutlineViewPasteboard.cpp). The window supplies what writes
    // entries as clipboard data (with or without the base-currency conversion) and what tells
    // whether data could be pasted; without them Copy writes nothing and Paste stays off.
    using EntriesPasteboardWriter = std::function<void(const QList<TLMAccountEntry *> &entries,
                                                       bool baseCurrencyConversion, QMimeData &)>;
    using PasteboardCheck = std::function<bool(const QMimeData *pasteboard)>;
    void setPasteboardHandlers(EntriesPasteboardWriter writer, PasteboardCheck check)
    {
        entriesWriter = std::move(writer);
        pasteboardCheck = std::move(check);
    }
    // The selected entries, in row order, replace the clipboard's data; with none selected the
    // clipboard is left as it was.
    void copy() override;
    // Writes the entries' clipboard data into `pasteboard`; nothing for none.
    void addEntries(const QList<TLMAccountEntry *> &entries, QMimeData &pasteboard) const;
    // Whether the clipboard holds entries that could be pasted here.
    bool validatePasteboardData() const;
    // What pastes the clipboard's entries into the register, for the paste key: the window's
    // paste, the one Edit › Paste takes too.
    void setPasteHandler(std::function<void()> handler) { pasteHandler = std::move(handler); }

    // Drops (TLMAccountEntryOutlineViewDragDrop.cpp). The window says whether it takes what is
    // dragged, and takes it; a drag out of this very register is refused, and a drop anywhere on
    // the register counts as a drop on the whole register. Without handlers nothing is offered.
    using DropHandler = std::function<bool(const QMimeData *data)>;
    void setDropHandlers(DropHandler validate, DropHandler accept);
    // Whether a drag of `data` started by `source` would be taken.
    bool acceptsDrop(const QMimeData *data, const QObject *source) const;

    // The colour of the line through a void row; invalid for a row without it.
    QColor voidLineColor(qint64 row) const;
    // The y of that line in the viewport (its centre, half a pixel below the middle pixel).
    static double voidLineY(int rowTop, int rowHeight) { return rowTop + rowHeight / 2 + 0.5; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    friend class TLMEntryBlockSelectionModel;
    void moveByEntry(bool down, bool extend);
    // The first row's "cleared" box clicked, and a line on standard error that says whether it
    // changed the entry.
    void clickFirstRowClearedBox();
    void reduceSelectionToEntryRows();

    TLMAccount *shownAccount = nullptr;
    bool copies = false;
    bool pastes = false;
    bool convertsCopies = false;
    bool emptySelectionAllowed = true;
    // The row under the mouse while a click is handed on; -1 otherwise.
    qint64 clickedRow = -1;
    // Set while a selection is handed on without the block rule.
    bool bypassBlockRule = false;
    std::function<bool()> sheetShown;
    EntriesPasteboardWriter entriesWriter;
    PasteboardCheck pasteboardCheck;
    std::function<void()> pasteHandler;
    DropHandler dropValidate;
    DropHandler dropAccept;
};

// Every selection change of the register: turns the proposed rows into whole blocks before the
// selection takes them.
class TLMEntryBlockSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    TLMEntryBlockSelectionModel(QAbstractItemModel *model, TLMAccountEntryOutlineView *view);
    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

private:
    TLMAccountEntryOutlineView *view;
    // The selection before the present run of changes that replace their own last one (a drag), as
    // the base model keeps it apart.
    std::vector<qint64> anchorRows;
};
