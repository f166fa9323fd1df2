// What the parts of the smart-folder editor ask of the part that holds them: a condition row of
// its group box, and a group box of the editor. Each part knows its holder only through these, so
// that the three can be built and read one at a time.
#pragma once

#include <QSize>
#include <QtGlobal>

class TLMAccount;
class TLMFilterConditionGroupView;
class TLMFilterConditionView;

// What a row asks of its group box.
class TLMFilterConditionRowHost
{
public:
    virtual ~TLMFilterConditionRowHost() = default;

    // The row's place in the box; -1 when the box does not hold it.
    virtual qsizetype indexOfConditionView(const TLMFilterConditionView *row) const = 0;
    virtual void insertNewConditionAtIndex(qsizetype index) = 0;
    virtual void removeConditionAtIndex(qsizetype index) = 0;
    // The row was edited.
    virtual void conditionDidChange(TLMFilterConditionView *row) = 0;
    // The account of the filter being edited; null without one or outside an editor.
    virtual TLMAccount *filterAccount() const = 0;
};

// What a group box asks of the editor.
class TLMFilterConditionGroupHost
{
public:
    virtual ~TLMFilterConditionGroupHost() = default;

    virtual void conditionGroupDidChange(TLMFilterConditionGroupView *groupView) = 0;
    // Before the box takes its new size, and after, with the size it had.
    virtual void conditionGroupViewWillResize(TLMFilterConditionGroupView *groupView,
                                              const QSize &newSize) = 0;
    virtual void conditionGroupViewDidResize(TLMFilterConditionGroupView *groupView,
                                             const QSize &previousSize) = 0;
    virtual TLMAccount *filterAccount() const = 0;
};
