#include "widgets/text/ZARNChiseledTextView.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

ZARNChiseledClassColors &viewClassColors()
{
    static ZARNChiseledClassColors colours;
    return colours;
}

} // namespace

ZARNChiseledTextView::ZARNChiseledTextView(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    initColors();
    follower = new ZARNChiseledText::Follower(this, [this](bool on) { on ? activate() : deactivate(); });
    follower->follow();
    activate();
}

QColor ZARNChiseledTextView::classColorOfClass(ZARNChiseledColor which)
{
    return viewClassColors().color(which);
}

void ZARNChiseledTextView::setClassColor(ZARNChiseledColor which, const QColor &color)
{
    viewClassColors().setColor(which, color);
}

void ZARNChiseledTextView::initColors()
{
    for (auto which :
         {ZARNChiseledColor::active, ZARNChiseledColor::shadowActive, ZARNChiseledColor::inactive,
          ZARNChiseledColor::shadowInactive, ZARNChiseledColor::disabled})
        setColor(which, classColor(which));
}

void ZARNChiseledTextView::setColor(ZARNChiseledColor which, const QColor &color)
{
    style.colors[size_t(which)] = color.isValid() ? color : classColor(which);
}

void ZARNChiseledTextView::activate()
{
    style.isActive = true;
    syncTextColorAndShadow();
}

void ZARNChiseledTextView::deactivate()
{
    style.isActive = false;
    syncTextColorAndShadow();
}

QColor ZARNChiseledTextView::currentTextColor() const
{
    return color(style.isActive ? ZARNChiseledColor::active : ZARNChiseledColor::inactive);
}

const QTextDocument &ZARNChiseledTextView::syncTextColorAndShadow()
{
    ZARNChiseledText::restyle(*document(), currentTextColor(), currentShadow());
    viewport()->update();
    return *document();
}

void ZARNChiseledTextView::setStringValue(const QString &text)
{
    setPlainText(text);
    syncTextColorAndShadow();
}

void ZARNChiseledTextView::setAttributedStringValue(const QString &richText)
{
    setHtml(richText);
    syncTextColorAndShadow();
}

void ZARNChiseledTextView::setScrollingEnabled(bool enabled)
{
    scrolling = enabled;
    const Qt::ScrollBarPolicy policy = enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    if (!enabled) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    }
}

void ZARNChiseledTextView::scrollContentsBy(int dx, int dy)
{
    // Without scrolling the text stays at its top left, wherever it is asked to go.
    if (!scrolling && (verticalScrollBar()->value() != 0 || horizontalScrollBar()->value() != 0)) {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        return;
    }
    QTextEdit::scrollContentsBy(dx, dy);
}

bool ZARNChiseledTextView::event(QEvent *event)
{
    // An ancestor may have moved the control into another window before it shows.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        follower->follow();
    return QTextEdit::event(event);
}

void ZARNChiseledTextView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        syncTextColorAndShadow();
}

void ZARNChiseledTextView::paintEvent(QPaintEvent *event)
{
    {
        // The shadow copy under the text that QTextEdit then draws.
        QPainter painter(viewport());
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        ZARNChiseledText::drawShadow(painter, *document(), style.shadowOffset);
    }
    QTextEdit::paintEvent(event);
}
