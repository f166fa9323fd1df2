// The columns of a kit table or outline, kept beside its header view: one ZARNTableColumn per model
// column, which columns are shown and in what order, and the columns hidden by the program.
//
// A column's index ("position") counts only the shown columns, left to right, as the user sees them;
// the model column it shows is its logical index. Hiding takes a column out of the header and keeps
// it in the hidden list, in the order of hiding; showing puts it back at the right end. The set is
// rebuilt from the model when its columns change, and titles follow the model's header data.
#pragma once

#include "widgets/tables/ZARNTableColumn.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QHeaderView;

class ZARNTableColumns : public QObject
{
    Q_OBJECT
public:
    // Column autoresizing styles; only `lastColumnOnly` changes what the kit does (sizing a column to
    // its contents keeps the total width by changing the last column).
    enum AutoresizingStyle {
        noColumnAutoresizing = 0,
        uniformColumnAutoresizing = 1,
        sequentialColumnAutoresizing = 2,
        reverseSequentialColumnAutoresizing = 3,
        lastColumnOnlyAutoresizing = 4,
        firstColumnOnlyAutoresizing = 5,
    };

    // Kept as a child of `header`, where the header and the sizing functions find it.
    explicit ZARNTableColumns(QHeaderView *header);
    ~ZARNTableColumns() override;
    // The columns kept beside `header`; null for a header of no kit view.
    static ZARNTableColumns *of(const QHeaderView *header);

    QHeaderView *header() const { return headerView; }

    // Called when the header's model is replaced: the columns are made anew.
    void modelDidChange();

    // The shown columns.
    int count() const;
    // The logical index of the shown column at `position`; -1 outside the shown columns.
    int logicalIndex(int position) const;
    // The position of a model column; -1 when it is hidden or no column.
    int position(int logicalIndex) const;
    // The logical indexes of the shown columns in their order.
    QList<int> shownLogicalIndexes() const;
    // The column of a model column (shown or hidden); null for no column.
    ZARNTableColumn *column(int logicalIndex) const;
    // The shown columns in their order.
    QList<ZARNTableColumn *> tableColumns() const;
    // The position of the shown column named `identifier`; -1 when none is.
    int columnWithIdentifier(const QString &identifier) const;

    // Takes the shown column at `position` out; its sort indicator goes. Nothing happens for a
    // position outside the shown columns. Answers whether it hid one.
    bool hideColumn(int position);
    bool hideColumnWithIdentifier(const QString &identifier);
    ZARNTableColumn *hiddenTableColumnWithIdentifier(const QString &identifier) const;
    QList<ZARNTableColumn *> hiddenTableColumns() const;
    // Shows the hidden column named `identifier` at the right end. Answers whether one was hidden.
    bool showColumnWithIdentifier(const QString &identifier);

    AutoresizingStyle columnAutoresizingStyle() const { return autoresizingStyle; }
    void setColumnAutoresizingStyle(AutoresizingStyle style) { autoresizingStyle = style; }

Q_SIGNALS:
    // After columns were hidden, shown or made anew.
    void columnsChanged();

private:
    void rebuild();
    void refreshTitles(int first, int last);
    void keepWidthInLimits(int logicalIndex, int oldSize, int newSize);
    QString identifierOf(const QAbstractItemModel *model, int section) const;

    QHeaderView *headerView;
    QAbstractItemModel *model = nullptr;
    QList<QMetaObject::Connection> modelConnections;
    std::vector<std::unique_ptr<ZARNTableColumn>> columns; // by logical index
    QList<int> hidden;                                     // logical indexes, in the order of hiding
    AutoresizingStyle autoresizingStyle = lastColumnOnlyAutoresizing;
};
