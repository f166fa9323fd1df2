// Columns follow the header's sections: the header has updated itself when the model's column
// signals reach this object, since it connected to them first.

#include "widgets/tables/ZARNTableColumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

// The header is the parent, so it owns this object and of() can find it there. The columnsChanged
// emitted through modelDidChange from here reaches no listener, because nothing can be connected
// yet.
ZARNTableColumns::ZARNTableColumns(QHeaderView *header) : QObject(header), headerView(header)
{
    setObjectName(QStringLiteral("tableColumns"));
    // Each column keeps to its own limits; the header's one minimum for all would override them.
    header->setMinimumSectionSize(1);
    connect(header, &QHeaderView::sectionResized, this, &ZARNTableColumns::keepWidthInLimits);
    modelDidChange();
}

ZARNTableColumns::~ZARNTableColumns() = default;

ZARNTableColumns *ZARNTableColumns::of(const QHeaderView *header)
{
    return header ? header->findChild<ZARNTableColumns *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ZARNTableColumns::modelDidChange()
{
    // The old model may live on, and its signals would otherwise keep rebuilding the columns of
    // the new one.
    for (const QMetaObject::Connection &connection : modelConnections)
        disconnect(connection);
    modelConnections.clear();
    model = headerView->model();
    // With both lists empty, rebuild finds nothing to carry over, so limits, editing flags and the
    // list of hidden columns end with the old model.
    hidden.clear();
    columns.clear();
    if (model) {
        const auto rebuildSlot = [this] { rebuild(); };
        modelConnections = {
            connect(model, &QAbstractItemModel::columnsInserted, this, rebuildSlot),
            connect(model, &QAbstractItemModel::columnsRemoved, this, rebuildSlot),
            connect(model, &QAbstractItemModel::columnsMoved, this, rebuildSlot),
            connect(model, &QAbstractItemModel::modelReset, this, rebuildSlot),
            connect(model, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation orientation, int first, int last) {
                        if (orientation == Qt::Horizontal)
                            refreshTitles(first, last);
                    }),
            connect(model, &QObject::destroyed, this, [this] { model = nullptr; }),
        };
    }
    rebuild();
}

QString ZARNTableColumns::identifierOf(const QAbstractItemModel *source, int section) const
{
    const QString named =
        source->headerData(section, Qt::Horizontal, ZARNTableColumn::identifierRole).toString();
    return named.isEmpty() ? QString::number(section) : named;
}

// Makes every column object again, so pointers from column() or tableColumns() must not be kept
// across a rebuild: the earlier objects are freed when this returns, after columnsChanged has gone
// out.
void ZARNTableColumns::rebuild()
{
    // The program's hidden columns stay hidden, in their order, as long as the header keeps them so.
    QStringList hiddenIdentifiers;
    // Names are collected before columns is moved away, since column() looks there, and the
    // indexes may mean other columns afterwards.
    for (int logical : std::as_const(hidden))
        if (const ZARNTableColumn *hiddenColumn = column(logical))
            hiddenIdentifiers.append(hiddenColumn->identifier);
    // A column made anew keeps the limits and editing the program gave the one of its name.
    std::vector<std::unique_ptr<ZARNTableColumn>> previous = std::move(columns);
    columns.clear();
    hidden.clear();
    const int total = model ? model->columnCount(headerView->rootIndex()) : 0;
    for (int section = 0; section < total; ++section) {
        auto made = std::make_unique<ZARNTableColumn>();
        made->identifier = identifierOf(model, section);
        made->title = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        made->logicalIndex = section;
        // The first earlier column of the same name gives its settings, also when several share a
        // name. The title is not carried over but read from the model.
        for (const auto &before : previous)
            if (!made->identifier.isEmpty() && before->identifier == made->identifier) {
                made->minWidth = before->minWidth;
                made->maxWidth = before->maxWidth;
                made->editable = before->editable;
                break;
            }
        columns.push_back(std::move(made));
    }
    // The outer loop keeps the order of hiding, and the contains check keeps an index from
    // entering twice when names repeat. Say columns 3 and 1, named size and date, were hidden in
    // that order: after an insertion at 0 the list becomes 4, 2.
    for (const QString &identifier : std::as_const(hiddenIdentifiers))
        for (const auto &made : columns)
            if (made->identifier == identifier && headerView->isSectionHidden(made->logicalIndex) &&
                !hidden.contains(made->logicalIndex))
                hidden.append(made->logicalIndex);
    Q_EMIT columnsChanged();
}

void ZARNTableColumns::refreshTitles(int first, int last)
{
    if (!model)
        return;
    // The range is cut to the columns kept here. Only titles are refreshed; identifiers stay until
    // the next rebuild.
    for (int section = std::max(first, 0); section <= last && section < int(columns.size()); ++section)
        columns[size_t(section)]->title =
            model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
}

void ZARNTableColumns::keepWidthInLimits(int logicalIndex, int, int newSize)
{
    const ZARNTableColumn *resized = column(logicalIndex);
    if (!resized || headerView->isSectionHidden(logicalIndex))
        return;
    const double limited = std::clamp(double(newSize), resized->minWidth, resized->maxWidth);
    // resizeSection emits sectionResized and so enters this method again, where a width within the
    // limits ends it: with a minimum of 10, a drag to 4 is set to 10 and the second call does
    // nothing. Rounding up respects a fractional minimum, 10.5 giving 11.
    if (limited != double(newSize))
        headerView->resizeSection(logicalIndex, int(std::ceil(limited)));
}

int ZARNTableColumns::count() const
{
    return int(shownLogicalIndexes().size());
}

QList<int> ZARNTableColumns::shownLogicalIndexes() const
{
    QList<int> shown;
    const int sections = headerView->count();
    shown.reserve(sections);
    // Walking visual indexes follows the user's reordering. With visual order 2, 0, 1 and column 0
    // hidden, the answer is 2, 1, so position 1 means logical index 1. It is worked out on each
    // call, so no copy has to be kept in step with the header.
    for (int visual = 0; visual < sections; ++visual) {
        const int logical = headerView->logicalIndex(visual);
        if (logical >= 0 && logical < int(columns.size()) && !headerView->isSectionHidden(logical))
            shown.append(logical);
    }
    return shown;
}

int ZARNTableColumns::logicalIndex(int position) const
{
    const QList<int> shown = shownLogicalIndexes();
    return position >= 0 && position < shown.size() ? shown[position] : -1;
}

int ZARNTableColumns::position(int logical) const
{
    return int(shownLogicalIndexes().indexOf(logical));
}

ZARNTableColumn *ZARNTableColumns::column(int logical) const
{
    return logical >= 0 && logical < int(columns.size()) ? columns[size_t(logical)].get() : nullptr;
}

QList<ZARNTableColumn *> ZARNTableColumns::tableColumns() const
{
    QList<ZARNTableColumn *> shown;
    for (int logical : shownLogicalIndexes())
        shown.append(column(logical));
    return shown;
}

int ZARNTableColumns::columnWithIdentifier(const QString &identifier) const
{
    const QList<int> shown = shownLogicalIndexes();
    for (int position = 0; position < shown.size(); ++position)
        if (column(shown[position])->identifier == identifier)
            return position;
    return -1;
}

bool ZARNTableColumns::hideColumn(int position)
{
    const int logical = logicalIndex(position);
    if (logical < 0)
        return false;
    if (headerView->sortIndicatorSection() == logical) {
        // Only the indicator goes: the rows keep their order, so the view must not hear of it.
        const QSignalBlocker quiet(headerView);
        headerView->setSortIndicator(-1, headerView->sortIndicatorOrder());
    }
    // The blocker's scope has ended, so the header's own signals about the hiding still go out.
    headerView->hideSection(logical);
    hidden.append(logical);
    Q_EMIT columnsChanged();
    return true;
}

bool ZARNTableColumns::hideColumnWithIdentifier(const QString &identifier)
{
    return hideColumn(columnWithIdentifier(identifier));
}

ZARNTableColumn *ZARNTableColumns::hiddenTableColumnWithIdentifier(const QString &identifier) const
{
    if (identifier.isNull())
        return nullptr;
    // Hidden indexes lie inside columns, since both lists are cleared and refilled together, so
    // column() needs no null check here.
    for (int logical : hidden)
        if (column(logical)->identifier == identifier)
            return column(logical);
    return nullptr;
}

QList<ZARNTableColumn *> ZARNTableColumns::hiddenTableColumns() const
{
    QList<ZARNTableColumn *> hiddenColumns;
    for (int logical : hidden)
        hiddenColumns.append(column(logical));
    return hiddenColumns;
}

bool ZARNTableColumns::showColumnWithIdentifier(const QString &identifier)
{
    const ZARNTableColumn *shown = hiddenTableColumnWithIdentifier(identifier);
    if (!shown)
        return false;
    const int logical = shown->logicalIndex;
    // The section moves while still hidden, so it appears straight at the right end. The header's
    // count includes hidden sections: of five, the last visual index is 4.
    headerView->moveSection(headerView->visualIndex(logical), headerView->count() - 1);
    headerView->showSection(logical);
    hidden.removeOne(logical);
    Q_EMIT columnsChanged();
    return true;
}
