/*
 * Builds a row of checkable buttons tied together by an exclusive button group, and leaves their
 * width and look to a replaceable cell. The look-ups all read the group: an index is a position in
 * its button list, a tag is a button's id, and the selection is its checked button. Segments ask
 * the control for its cell at each sizing and painting, so they never hold on to a replaced one. A
 * user's click reaches segmentSelected through the group, while selecting from code sends nothing.
 */
#include "widgets/buttons/QVSegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

// One segment: a tool button that its control's cell draws, and sizes.
class Segment : public QToolButton
{
public:
    Segment(const QVSegmentedControl &control, int index) : control(control), index(index)
    {
        setCheckable(true);
        setAutoRaise(false);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Tab reaches a segment, but a click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override
    {
        // The hint is what the cell will draw, not what the style asks: with a cell that widens by
        // 1, a hint of 50 becomes 51.
        return control.cell().drawingFrameForSegment(index, QRect(QPoint(), QToolButton::sizeHint())).size();
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Laid out as wide as the cell draws it: the cell gets the frame it widens from.
        const QRect drawn = control.cell().drawingFrameForSegment(index, rect());
        // Takes off beforehand what drawSegment will add. With a cell that widens by 1, a button
        // 51 wide passes on a frame 50 wide, which is drawn 51 wide and so fills the button
        // exactly.
        option.rect = QRect(rect().topLeft(), QSize(rect().width() - (drawn.width() - rect().width()),
                                                    rect().height() - (drawn.height() - rect().height())));
        control.cell().drawSegment(index, option, painter, this);
    }

private:
    // A reference, so the control must outlive the segment; it does, as the layout makes the
    // segment its child.
    const QVSegmentedControl &control;
    int index;
};

} // namespace

QVSegmentedControl::QVSegmentedControl(QWidget *parent)
    : QWidget(parent), segmentCell(std::make_unique<TLMSegmentedCell>())
{
    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    connect(group, &QButtonGroup::idClicked, this, &QVSegmentedControl::segmentSelected);
}

QVSegmentedControl::~QVSegmentedControl() = default;

int QVSegmentedControl::addSegment(const QString &label, int tag, const QIcon &icon)
{
    const int index = segmentCount();
    Segment *segment = new Segment(*this, index);
    segment->setText(label);
    segment->setAccessibleName(label);
    segment->setObjectName(QStringLiteral("segment%1").arg(tag));
    if (!icon.isNull())
        segment->setIcon(icon);
    // The tag becomes the group's id. It must not be -1: the group would then assign an id of its
    // own, and -1 means no segment here.
    group->addButton(segment, tag);
    row->addWidget(segment);
    return index;
}

int QVSegmentedControl::segmentCount() const
{
    return int(group->buttons().size());
}

QToolButton *QVSegmentedControl::segmentButton(int segment) const
{
    const QList<QAbstractButton *> buttons = group->buttons();
    // The cast holds because addSegment, which adds only Segment objects, is what fills the group.
    return segment >= 0 && segment < buttons.size() ? static_cast<QToolButton *>(buttons[segment]) : nullptr;
}

QString QVSegmentedControl::labelForSegment(int segment) const
{
    const QToolButton *button = segmentButton(segment);
    return button ? button->text() : QString();
}

void QVSegmentedControl::setEnabledForSegment(bool enabled, int segment)
{
    if (QToolButton *button = segmentButton(segment))
        button->setEnabled(enabled);
}

int QVSegmentedControl::selectedSegment() const
{
    // With nothing checked the group answers null, which is not in the list, so indexOf gives -1.
    return int(group->buttons().indexOf(group->checkedButton()));
}

int QVSegmentedControl::selectedSegmentTag() const
{
    return group->checkedButton() ? group->checkedId() : -1;
}

void QVSegmentedControl::setSelectedSegment(int segment)
{
    // The exclusive group unchecks the earlier segment. An index out of range leaves the selection
    // alone.
    if (QToolButton *button = segmentButton(segment))
        button->setChecked(true);
}

int QVSegmentedControl::segmentWithTag(int tag) const
{
    // The group's own look-up answers any one of the buttons that share an id.
    const QList<QAbstractButton *> buttons = group->buttons();
    for (int segment = 0; segment < buttons.size(); ++segment) {
        if (group->id(buttons[segment]) == tag)
            return segment;
    }
    return -1;
}

bool QVSegmentedControl::selectSegmentWithTag(int tag)
{
    const int segment = segmentWithTag(tag);
    if (segment < 0)
        return false;
    setSelectedSegment(segment);
    return true;
}

void QVSegmentedControl::setCell(std::unique_ptr<TLMSegmentedCell> cell)
{
    // A null cell is refused, since cell() and the segments dereference the pointer without a
    // check.
    if (!cell)
        return;
    // The earlier cell is destroyed here, so a reference obtained from cell() before this call
    // must not be used again.
    segmentCell = std::move(cell);
    // The size hints depend on the cell, so the layout has to ask for them again.
    for (QAbstractButton *button : group->buttons())
        button->updateGeometry();
    update();
}
