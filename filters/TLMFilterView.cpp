/*
 * Builds the name row and the group boxes from the filter, stacks them from the top and reports
 * edits through filterDidChange. refreshUI discards the old widgets, makes new ones and ends in
 * arrangeViews, which places them and takes the height they need. Later height changes start in a
 * box, which calls the editor before and after its own resize. The filter is held by plain
 * pointer, so it must outlive the view or be replaced through setFilter.
 */
#include "filters/TLMFilterView.h"

#include "filters/TLMFilterConditionGroupView.h"
#include "model/filters/TLMFilter.h"
#include "widgets/text/ZARNChiseledTextField.h"

#include <QLineEdit>

namespace {

constexpr int nameFieldTag = 100;

// The name row's design counts y up from its bottom edge; Qt counts down from its top.
QRect nameRowRect(int x, int y, int width, int height)
{
    // A label at y 6 with height 22 gets its top at 32 - 6 - 22 = 4.
    return QRect(x, TLMFilterView::nameRowHeight - y - height, width, height);
}

} // namespace

void TLMFilterView::install()
{
    TLMFilterEditorView::setMaker([](const QRect &frame, TLMFilter &filter, QWidget *parent) {
        return new TLMFilterView(frame, filter, parent);
    });
}

TLMFilterView::TLMFilterView(const QRect &frame, TLMFilter &filter, QWidget *parent)
    : TLMFilterEditorView(parent), edited(&filter)
{
    setObjectName(QStringLiteral("filterView"));
    move(frame.topLeft());
    // This already emits didResize, before the caller has an object to connect to, so the starting
    // size has to be read from the view.
    refreshUI();
}

void TLMFilterView::setFilter(TLMFilter &filter)
{
    edited = &filter;
    refreshUI();
}

QWidget *TLMFilterView::initialFirstResponder() const
{
    return name;
}

void TLMFilterView::refreshUI()
{
    // Unparenting takes effect at once, while deleteLater keeps the object alive until control
    // returns to the event loop, so a rebuild may start inside a call from one of these widgets.
    for (TLMFilterConditionGroupView *groupView : std::as_const(groupViews)) {
        groupView->hide();
        groupView->setParent(nullptr);
        groupView->deleteLater();
    }
    groupViews.clear();
    if (nameView) {
        nameView->hide();
        nameView->setParent(nullptr);
        nameView->deleteLater();
        nameView = nullptr;
        name = nullptr;
    }
    for (const auto &group : edited->conditionGroups())
        groupViews.append(new TLMFilterConditionGroupView(QRect(0, 0, contentWidth, 40), group, this, this));
    // placeViews dereferences nameView, so the row must exist before arrangeViews runs.
    buildNameRow();
    arrangeViews();
}

void TLMFilterView::buildNameRow()
{
    nameView = new QWidget(this);
    nameView->setObjectName(QStringLiteral("filterView_Name_View"));
    nameView->resize(contentWidth, nameRowHeight);
    auto *label = new ZARNChiseledTextField(tr("%1:").arg(tr("Smart Folder Name")), nameView);
    label->setObjectName(QStringLiteral("filterView_Name_Label"));
    const QSize labelSize = label->sizeHint();
    label->setGeometry(nameRowRect(6, 6, labelSize.width(), 22));
    name = new QLineEdit(edited->name(), nameView);
    name->setObjectName(QStringLiteral("filterView_Name_Field"));
    name->setAccessibleName(tr("Smart folder name"));
    name->setProperty("tag", nameFieldTag);
    // QRect::right() is left + width - 1, hence the + 1; the 2 is the gap. A label 100 wide gives
    // x = 108 and a field 678 - 114 = 564 wide, ending 6 before the right edge.
    const int x = label->geometry().right() + 1 + 2;
    const int height = name->sizeHint().height();
    name->setGeometry(nameRowRect(x, 4, contentWidth - (x + 6), height));
    connect(name, &QLineEdit::editingFinished, this, [this] { filterUI(name); });
    // A typed name reaches the filter at once, so that OK keeps it however the sheet ends.
    connect(name, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // An empty text is not stored, so the filter keeps the last non-empty one for filterUI to
        // put back.
        if (!typed.isEmpty())
            edited->setName(typed);
    });
}

void TLMFilterView::arrangeViews()
{
    const int height = placeViews();
    const QSize previous = size();
    resizeAnnounced(QSize(contentWidth, height));
    Q_EMIT didResize(previous);
}

int TLMFilterView::placeViews()
{
    nameView->move(0, 0);
    nameView->show();
    int y = nameRowHeight + gapBelowNameRow;
    for (TLMFilterConditionGroupView *groupView : std::as_const(groupViews)) {
        groupView->move(0, y);
        groupView->show();
        y += groupView->height();
    }
    return y;
}

void TLMFilterView::filterUI(QLineEdit *sender)
{
    if (sender && sender->property("tag").toInt() == nameFieldTag) {
        if (sender->text().isEmpty())
            sender->setText(edited->name());
        else
            edited->setName(sender->text());
    }
    Q_EMIT filterDidChange(edited);
}

TLMAccount *TLMFilterView::filterAccount() const
{
    return edited->account();
}

void TLMFilterView::conditionGroupDidChange(TLMFilterConditionGroupView *)
{
    Q_EMIT filterDidChange(edited);
}

void TLMFilterView::conditionGroupViewWillResize(TLMFilterConditionGroupView *groupView, const QSize &newSize)
{
    // The box still has its old size here. With the editor 118 high, a box going from 40 to 74
    // makes it 118 + 74 - 40 = 152.
    resizeAnnounced(QSize(width() + newSize.width() - groupView->width(),
                          height() + newSize.height() - groupView->height()));
}

void TLMFilterView::conditionGroupViewDidResize(TLMFilterConditionGroupView *groupView,
                                                const QSize &previousSize)
{
    placeViews();
    // Now the box has its new size, so the same difference runs backwards: 152 + 40 - 74 = 118,
    // the editor's height before the change.
    Q_EMIT didResize(QSize(width() + previousSize.width() - groupView->width(),
                           height() + previousSize.height() - groupView->height()));
}
