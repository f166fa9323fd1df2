// A segmented control: a row of checkable tool buttons, one per segment, in one exclusive group,
// so that exactly one segment is selected once any is. Each segment carries a tag, the number the
// program knows it by; `segmentSelected` tells the tag of a segment the user selected. Its cell
// (TLMSegmentedCell) draws the segments, and a segment is laid out as wide as its cell draws it.
#pragma once

#include "widgets/TLMSegmentedCell.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

class QVSegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit QVSegmentedControl(QWidget *parent = nullptr);
    ~QVSegmentedControl() override;

    // Adds a segment at the right end; answers its index.
    int addSegment(const QString &label, int tag, const QIcon &icon = QIcon());
    int segmentCount() const;
    QToolButton *segmentButton(int segment) const;
    QString labelForSegment(int segment) const;
    void setEnabledForSegment(bool enabled, int segment);

    // The selected segment's index, -1 for none; its tag, 0 for none.
    int selectedSegment() const;
    int selectedSegmentTag() const;
    void setSelectedSegment(int segment);
    // The index of the segment with `tag`; -1 when none has it.
    int segmentWithTag(int tag) const;
    // Selects the segment with `tag`; false, with the selection unchanged, when none has it.
    bool selectSegmentWithTag(int tag);

    TLMSegmentedCell &cell() const { return *segmentCell; }
    // Takes the cell; the segments are laid out again for it.
    void setCell(std::unique_ptr<TLMSegmentedCell> cell);

Q_SIGNALS:
    // The user selected the segment with `tag`.
    void segmentSelected(int tag);

private:
    QHBoxLayout *row = nullptr;
    QButtonGroup *group = nullptr;
    std::unique_ptr<TLMSegmentedCell> segmentCell;
};
