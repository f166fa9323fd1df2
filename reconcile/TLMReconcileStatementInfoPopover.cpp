/*
 * Builds a small popup of six captioned figures under a title and lets the user drag it off into a
 * window of its own. The constructor creates the title, captions and fields and fixes the height;
 * setValues then fills the fields and works out the width, so it has to run before the figures can
 * be seen. A left press stores dragStart, the mouse moves that follow detach the popup and then
 * carry it along, and the release clears it. The `detached` flag decides between detaching and
 * moving, and whether a rim is painted.
 */
#include "reconcile/TLMReconcileStatementInfoPopover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

TLMReconcileStatementInfoUnclickableButton::TLMReconcileStatementInfoUnclickableButton(const QString &title,
                                                                                       QWidget *parent)
    : QPushButton(title, parent)
{
    // The popover under it hears the mouse, so that it can be dragged by its title.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Takes the keyboard while enabled and shown, which Qt asks of its ancestors too.
    setFocusPolicy(Qt::StrongFocus);
    // An auto-default button in a dialog is clicked by Return, so that is switched off here.
    setAutoDefault(false);
}

bool TLMReconcileStatementInfoUnclickableButton::hitButton(const QPoint &) const
{
    // QAbstractButton asks this before it treats a press as its own, so a mouse event sent
    // straight to the title does not push it either.
    return false;
}

void TLMReconcileStatementInfoUnclickableButton::mousePressEvent(QMouseEvent *event)
{
    // An ignored press travels on to the parent widget, where a drag can begin.
    event->ignore();
}

void TLMReconcileStatementInfoUnclickableButton::keyPressEvent(QKeyEvent *event)
{
    // Space and Return would press it; every other key goes on as it would.
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
        event->accept();
        return;
    default:
        // Calls QWidget's handler and not QPushButton's, so Return does not click. QWidget ignores
        // the key, which then reaches the popover, where Escape closes a popup.
        QWidget::keyPressEvent(event);
    }
}

namespace {

// The order is shared by index with the captions, the accessible names and the texts in setValues:
// 0 to 2 are totals, 3 to 5 counts. Reorder them together.
const char *const fieldNames[6] = {
    "reconcile_Statement_Info_DepositsTotal_Field", "reconcile_Statement_Info_DebitsTotal_Field",
    "reconcile_Statement_Info_Total_Field",         "reconcile_Statement_Info_DepositsCount_Field",
    "reconcile_Statement_Info_DebitsCount_Field",   "reconcile_Statement_Info_EntriesCount_Field"};

constexpr int topMargin = 12;
constexpr int rowHeight = 20;
constexpr int captionGap = 8;

} // namespace

TLMReconcileStatementInfoPopover::TLMReconcileStatementInfoPopover(QWidget *parent)
    : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("reconcile_Statement_Info_Popover"));
    setAccessibleName(tr("Statement Info"));
    title = new TLMReconcileStatementInfoUnclickableButton(tr("Resolved Entries Not Yet Reconciled"), this);
    title->setObjectName(QStringLiteral("reconcile_Statement_Info_Title_Control"));
    title->setFlat(true);
    title->adjustSize();
    title->move(margin, topMargin);
    const QString captionTexts[6] = {tr("Deposits Total:"), tr("Debits Total:"), tr("Total:"),
                                     tr("Deposits:"),       tr("Debits:"),       tr("Entries:")};
    const QString accessibleNames[6] = {tr("Deposits Total"), tr("Debits Total"), tr("Total"),
                                        tr("Deposits Count"), tr("Debits Count"), tr("Entries Count")};
    int captionWidth = 0;
    for (int index = 0; index < 6; ++index) {
        captions[index] = new QLabel(captionTexts[index], this);
        captions[index]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        captionWidth = std::max(captionWidth, captions[index]->sizeHint().width());
        fields[index] = new QLabel(this);
        fields[index]->setObjectName(QLatin1String(fieldNames[index]));
        fields[index]->setAccessibleName(accessibleNames[index]);
        fields[index]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The totals, a gap, then the counts, under the title.
    int y = topMargin + title->height() + 8;
    for (int index = 0; index < 6; ++index) {
        // Half a row parts the two groups. With a title h high the totals start at h + 20, h + 40
        // and h + 60, the counts at h + 90, h + 110 and h + 130, and the popover is h + 162 high.
        if (index == 3)
            y += rowHeight / 2;
        captions[index]->setGeometry(margin, y, captionWidth, rowHeight);
        // The width stays 0 until setValues gives the field its text.
        fields[index]->setGeometry(margin + captionWidth + captionGap, y, 0, rowHeight);
        y += rowHeight;
    }
    // The height is set once; the width follows the values.
    resize(margin * 2 + captionWidth + captionGap, y + topMargin);
    setFixedHeight(height());
}

void TLMReconcileStatementInfoPopover::setValues(const Values &values)
{
    const QString texts[6] = {values.depositsTotal, values.debitsTotal, values.total,
                              values.depositsCount, values.debitsCount, values.entriesCount};
    const QPalette::ColorGroup group = values.enabled ? QPalette::Active : QPalette::Disabled;
    const QColor textColour = QApplication::palette().color(group, QPalette::WindowText);
    for (int index = 0; index < 6; ++index) {
        QLabel *field = fields[index];
        field->setText(texts[index]);
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, textColour);
        field->setPalette(palette);
        // Sized to fit its text, and a little more so that nothing touches the edge.
        field->resize(field->sizeHint().width() + fieldPadding, field->height());
    }
    // Back to the left margin before measuring: the centred place left by an earlier call would
    // count in the union and could keep the popover too wide.
    title->move(margin, title->y());
    QRect used;
    for (const QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        used |= child->geometry();
    // QRect::right() is the last column inside, hence the 1. With fields starting at 128 and the
    // widest 65, right() is 192 and the width 213; a title 150 wide then goes to 31, and each
    // field gets 213 - 20 - 128 = 65.
    const int width = used.right() + 1 + margin;
    resize(width, height());
    title->move(int(std::floor((width - title->width()) * 0.5)), title->y());
    const int fieldWidth = width - margin - fields[0]->x();
    for (QLabel *field : fields)
        field->resize(fieldWidth, field->height());
}

void TLMReconcileStatementInfoPopover::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragStart = event->position().toPoint();
    // QWidget's handler is what closes a popup when the press lies outside it.
    QWidget::mousePressEvent(event);
}

void TLMReconcileStatementInfoPopover::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragStart || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->position().toPoint() - *dragStart;
    // Global position less the grip is the window's top left corner, so the grabbed point stays
    // under the pointer.
    if (!detached && moved.manhattanLength() >= QApplication::startDragDistance())
        detach(event->globalPosition().toPoint() - *dragStart);
    else if (detached)
        move(event->globalPosition().toPoint() - *dragStart);
}

void TLMReconcileStatementInfoPopover::mouseReleaseEvent(QMouseEvent *event)
{
    dragStart.reset();
    QWidget::mouseReleaseEvent(event);
}

void TLMReconcileStatementInfoPopover::paintEvent(QPaintEvent *)
{
    // A popup has no frame of its own: a rim tells it from the window under it.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!detached) {
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both shrink
        // by one.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TLMReconcileStatementInfoPopover::detach(const QPoint &globalPosition)
{
    // Set before the window is shown again, so that it is painted without the rim.
    detached = true;
    // A popup closes at the next click elsewhere; a tool window of the document window stays.
    setWindowFlags(Qt::Tool);
    setWindowTitle(tr("Statement Info"));
    move(globalPosition);
    // Changing the window flags hides the widget, so it must be shown again; the handler runs
    // after that.
    show();
    if (onDetach)
        onDetach();
}
