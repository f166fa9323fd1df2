// A segmented control: a row of checkable tool buttons, one per segment, in one exclusive group,
// so that exactly one segment is selected once any is. Each segment carries a tag, the number the
// program knows it by; `segmentSelected` tells the tag of a segment the user selected. Its cell
// (TLMSegmentedCell) draws the segments, and a segment is laid out as wide as its cell draws it.
#pragma once

#include "widgets/buttons/TLMSegmentedCell.h"

#include <QWidget>

#include <memory>
#include <vector>

class QButtonGroup;
class QShortcut;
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

    // The selected segment's index, -1 for none; its tag, -1 for none.
    int selectedSegment() const;
    int selectedSegmentTag() const;
    void setSelectedSegment(int segment);
    // The index of the first segment with `tag`; -1 when none has it.
    int segmentWithTag(int tag) const;
    // Selects the segment with `tag`; false, with the selection unchanged, when none has it.
    bool selectSegmentWithTag(int tag);

    TLMSegmentedCell &cell() const { return *segmentCell; }
    // Takes the cell; the segments are laid out again for it.
    void setCell(std::unique_ptr<TLMSegmentedCell> cell);

    // Key equivalents: a key (its text, letter case ignored) with exactly these modifiers selects
    // the segment with `tag` as a click on it would, while the control's window is the active
    // window. Binding the same key and modifiers again replaces the earlier binding.
    void setKeyEquivalent(const QString &key, Qt::KeyboardModifiers modifiers, int tag);
    // The tag bound to the key and modifiers; -1 when none is.
    int segmentTagForKeyEquivalent(const QString &key, Qt::KeyboardModifiers modifiers) const;
    // Fires the binding of the key: false when there is none; true when its segment was selected
    // already (nothing is sent) or has now been selected and `segmentSelected` sent.
    bool performKeyEquivalent(const QString &key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    // The user selected the segment with `tag`.
    void segmentSelected(int tag);

private:
    struct KeyEquivalent
    {
        QString key;
        Qt::KeyboardModifiers modifiers;
        int tag;
        QShortcut *shortcut;
    };
    std::vector<KeyEquivalent> keyEquivalents;

    QHBoxLayout *row = nullptr;
    QButtonGroup *group = nullptr;
    std::unique_ptr<TLMSegmentedCell> segmentCell;
};
