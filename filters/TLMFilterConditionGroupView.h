// One condition group of the smart-folder editor: a framed box holding one row per condition, the
// first condition on top. Rows are added and removed at the same index as the group's conditions,
// and the box tells the editor its new height before it takes it.
#pragma once

#include "filters/TLMFilterEditorHosts.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class TLMFilterConditionGroup;
class TLMFilterConditionView;

class TLMFilterConditionGroupView : public QWidget, public TLMFilterConditionRowHost
{
    Q_OBJECT
public:
    // A box without rows is this high; each row adds its own height.
    static constexpr int emptyHeight = 4;

    TLMFilterConditionGroupView(const QRect &frame, std::shared_ptr<TLMFilterConditionGroup> group,
                                TLMFilterConditionGroupHost *filterView, QWidget *parent = nullptr);

    const std::shared_ptr<TLMFilterConditionGroup> &conditionGroup() const { return group; }
    void setConditionGroup(std::shared_ptr<TLMFilterConditionGroup> group);
    TLMFilterConditionGroupHost *filterView() const { return editor; }
    void setFilterView(TLMFilterConditionGroupHost *view) { editor = view; }
    const QList<TLMFilterConditionView *> &conditionViews() const { return rows; }

    void refreshUI();
    void arrangeViews();
    // A new condition (Description contains "") at the index, an index past the rows appending.
    void insertNewConditionAtIndex(qsizetype index) override;
    // An index outside the rows does nothing.
    void removeConditionAtIndex(qsizetype index) override;
    // A row was edited.
    void conditionDidChange(TLMFilterConditionView *row) override;
    qsizetype indexOfConditionView(const TLMFilterConditionView *row) const override;
    TLMAccount *filterAccount() const override;

protected:
    // The frame follows the box's height.
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the rows from the top and sets the box's height to hold them.
    void placeRows();
    // Gives the box a new height, telling the editor before and after.
    void resizeBox(int height);
    void drawFrame();
    void placeFrame();

    std::shared_ptr<TLMFilterConditionGroup> group;
    TLMFilterConditionGroupHost *editor = nullptr;
    QList<TLMFilterConditionView *> rows;
    QList<QLabel *> framePieces;
};
