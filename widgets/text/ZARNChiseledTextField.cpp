#include "widgets/text/ZARNChiseledTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

ZARNChiseledClassColors &fieldClassColors()
{
    static ZARNChiseledClassColors colours;
    return colours;
}

// Assistive technology reads the label's text, unless the field is one hidden from it.
class ZARNChiseledTextFieldAccessible : public QAccessibleWidget
{
public:
    explicit ZARNChiseledTextFieldAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<ZARNChiseledTextField *>(widget())->stringValue();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (qobject_cast<ZARNChiseledTextFieldCellNoAccessibility *>(widget()))
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    if (auto *field = qobject_cast<ZARNChiseledTextField *>(object))
        return new ZARNChiseledTextFieldAccessible(field);
    return nullptr;
}

} // namespace

ZARNChiseledTextField::ZARNChiseledTextField(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    text.setDocumentMargin(0);
    text.setDefaultFont(font());
    initColors();
    follower = new ZARNChiseledText::Follower(this, [this](bool on) { on ? activate() : deactivate(); });
    follower->follow();
    activate();
}

ZARNChiseledTextField::ZARNChiseledTextField(const QString &string, QWidget *parent)
    : ZARNChiseledTextField(parent)
{
    setStringValue(string);
}

QColor ZARNChiseledTextField::classColorOfClass(ZARNChiseledColor which)
{
    return fieldClassColors().color(which);
}

void ZARNChiseledTextField::setClassColor(ZARNChiseledColor which, const QColor &color)
{
    fieldClassColors().setColor(which, color);
}

void ZARNChiseledTextField::initColors()
{
    for (auto which :
         {ZARNChiseledColor::active, ZARNChiseledColor::shadowActive, ZARNChiseledColor::inactive,
          ZARNChiseledColor::shadowInactive, ZARNChiseledColor::disabled})
        setColor(which, classColor(which));
}

void ZARNChiseledTextField::setColor(ZARNChiseledColor which, const QColor &color)
{
    style.colors[size_t(which)] = color.isValid() ? color : classColor(which);
}

void ZARNChiseledTextField::activate()
{
    style.isActive = true;
    syncTextColorAndShadow();
}

void ZARNChiseledTextField::deactivate()
{
    style.isActive = false;
    syncTextColorAndShadow();
}

QColor ZARNChiseledTextField::currentTextColor() const
{
    if (!isEnabled())
        return disabledColor();
    return style.isActive ? activeColor() : inactiveColor();
}

std::optional<ZARNChiseledShadow> ZARNChiseledTextField::currentShadow() const
{
    if (!isEnabled())
        return std::nullopt;
    return style.currentShadow();
}

const QTextDocument &ZARNChiseledTextField::syncTextColorAndShadow()
{
    const bool brushed = activeBrush.style() != Qt::NoBrush && isEnabled() && style.isActive;
    ZARNChiseledText::restyle(text, brushed ? activeBrush : QBrush(currentTextColor()), currentShadow());
    update();
    return text;
}

void ZARNChiseledTextField::setAttributedText(const std::function<void(QTextCursor &cursor)> &write)
{
    text.clear();
    QTextCursor cursor(&text);
    if (write)
        write(cursor);
    syncTextColorAndShadow();
    updateGeometry();
}

TLMTextAttachmentCell *ZARNChiseledTextField::attachmentCell()
{
    if (!attachments) {
        attachments = new TLMTextAttachmentCell(this);
        attachments->registerWith(&text);
    }
    return attachments;
}

void ZARNChiseledTextField::setActiveTextBrush(const QBrush &brush)
{
    activeBrush = brush;
    syncTextColorAndShadow();
}

void ZARNChiseledTextField::setStringValue(const QString &string)
{
    text.setPlainText(string);
    syncTextColorAndShadow();
    updateGeometry();
}

void ZARNChiseledTextField::setAttributedStringValue(const QString &richText)
{
    text.setHtml(richText);
    syncTextColorAndShadow();
    updateGeometry();
}

void ZARNChiseledTextField::setObjectValue(const QVariant &value)
{
    setStringValue(value.toString());
}

void ZARNChiseledTextField::setAlignment(Qt::Alignment alignment)
{
    align = alignment;
    update();
}

QSize ZARNChiseledTextField::sizeHint() const
{
    const QSizeF size = text.size();
    return QSize(int(std::ceil(size.width() + std::abs(style.shadowOffset.x()))),
                 int(std::ceil(size.height() + std::abs(style.shadowOffset.y()))));
}

QPointF ZARNChiseledTextField::textOrigin() const
{
    const QSizeF size = text.size();
    const QRectF area = contentsRect();
    double x = area.left(), y = area.top();
    if (align & Qt::AlignHCenter)
        x += (area.width() - size.width()) / 2;
    else if (align & Qt::AlignRight)
        x += area.width() - size.width();
    if (align & Qt::AlignVCenter)
        y += (area.height() - size.height()) / 2;
    else if (align & Qt::AlignBottom)
        y += area.height() - size.height();
    return QPointF(std::round(x), std::round(y));
}

bool ZARNChiseledTextField::event(QEvent *event)
{
    // An ancestor may have moved the control into another window before it shows.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        follower->follow();
    return QWidget::event(event);
}

void ZARNChiseledTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        syncTextColorAndShadow();
    } else if (event->type() == QEvent::FontChange) {
        text.setDefaultFont(font());
        updateGeometry();
    }
}

void ZARNChiseledTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(textOrigin());
    ZARNChiseledText::draw(painter, text, style.shadowOffset);
}

void ZARNChiseledTextField::mouseReleaseEvent(QMouseEvent *event)
{
    const QString anchor = text.documentLayout()->anchorAt(event->position() - textOrigin());
    if (!anchor.isEmpty())
        Q_EMIT linkActivated(anchor);
    QWidget::mouseReleaseEvent(event);
}
