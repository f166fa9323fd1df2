/*
 * Keeps the title in a text document and recolours that document whenever the title, the enabled
 * state or the activation changes, so painting only draws what is already styled. Colour changes
 * are merely stored; `reapplyTitle` is the step that brings them into the document and asks for a
 * repaint. The follower reports activation through `activate` and `deactivate`, which both end
 * there. The style draws the bevel or the check box indicator, and the title is laid over it at an
 * origin that agrees with the size hint.
 */
#include "widgets/buttons/QVChiseledTextButton.h"

#include "widgets/text/ZARNChiseledTextField.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

constexpr int checkBoxSpacing = 4;
constexpr int pushButtonPadding = 12;

} // namespace

QVChiseledTextButton::QVChiseledTextButton(Kind kind, QWidget *parent)
    : QAbstractButton(parent), buttonKind(kind)
{
    setCheckable(kind == Kind::checkBox);
    // Without a margin the document's size is that of the text alone, which the size hint and the
    // title's origin both count on.
    titleDocument.setDocumentMargin(0);
    titleDocument.setDefaultFont(font());
    // During construction the virtual `classColor` resolves to this class's version, so a
    // subclass's colours are not picked up by this call.
    initColors();
    initShadow();
    follower = new ZARNChiseledText::Follower(this, [this](bool on) { on ? activate() : deactivate(); });
    follower->follow();
    // Comes after the colours and the shadow are filled in, because it styles the title with them.
    activate();
}

QVChiseledTextButton::QVChiseledTextButton(Kind kind, const QString &title, QWidget *parent)
    : QVChiseledTextButton(kind, parent)
{
    setTitle(title);
}

QColor QVChiseledTextButton::classColorOfClass(ZARNChiseledColor which)
{
    return ZARNChiseledTextField::classColorOfClass(which);
}

void QVChiseledTextButton::setClassColor(ZARNChiseledColor which, const QColor &color)
{
    ZARNChiseledTextField::setClassColor(which, color);
}

void QVChiseledTextButton::initColors()
{
    // The order matters: setting the active colour also derives a disabled one, which the last
    // entry then replaces with the class's own.
    for (auto which :
         {ZARNChiseledColor::active, ZARNChiseledColor::inactive, ZARNChiseledColor::shadowActive,
          ZARNChiseledColor::shadowInactive, ZARNChiseledColor::disabled})
        setColor(which, classColor(which));
}

void QVChiseledTextButton::initShadow()
{
    etched.shadowOffset = QPointF(0, -1);
    etched.shadowBlurRadius = 0;
}

void QVChiseledTextButton::setColor(ZARNChiseledColor which, const QColor &color)
{
    if (which != ZARNChiseledColor::active) {
        etched.colors[size_t(which)] = color.isValid() ? color : classColor(which);
        return;
    }
    // An invalid active colour resets the disabled colour too, since the two are set as a pair.
    if (!color.isValid()) {
        etched.colors[size_t(ZARNChiseledColor::active)] = classColor(ZARNChiseledColor::active);
        etched.colors[size_t(ZARNChiseledColor::disabled)] = classColor(ZARNChiseledColor::disabled);
        return;
    }
    etched.colors[size_t(ZARNChiseledColor::active)] = color;
    const QColor rgb = color.toRgb();
    // White, for example, gives about 84 in each channel with an alpha of about 230.
    etched.colors[size_t(ZARNChiseledColor::disabled)] =
        QColor::fromRgbF(rgb.redF() * 0.33f, rgb.greenF() * 0.33f, rgb.blueF() * 0.33f, 0.9f);
}

void QVChiseledTextButton::activate()
{
    etched.isActive = true;
    reapplyTitle();
}

void QVChiseledTextButton::deactivate()
{
    etched.isActive = false;
    reapplyTitle();
}

QColor QVChiseledTextButton::currentTextColor() const
{
    // Disabled is tested first, so a disabled button has the disabled colour whether or not it is
    // active.
    if (!isEnabled())
        return disabledColor();
    return etched.isActive ? activeColor() : inactiveColor();
}

std::optional<ZARNChiseledShadow> QVChiseledTextButton::currentShadow() const
{
    if (!isEnabled())
        return std::nullopt;
    return etched.currentShadow();
}

void QVChiseledTextButton::setTitle(const QString &title)
{
    setText(title);
    titleDocument.setPlainText(title);
    // The new text has to be styled afresh, and the size hint follows the document, hence the
    // geometry update after it.
    reapplyTitle();
    updateGeometry();
}

void QVChiseledTextButton::setAttributedTitle(const QString &richText)
{
    titleDocument.setHtml(richText);
    // The HTML is loaded first because the base button's text is taken from the parsed document,
    // without its markup.
    setText(titleDocument.toPlainText());
    reapplyTitle();
    updateGeometry();
}

void QVChiseledTextButton::reapplyTitle()
{
    ZARNChiseledText::restyle(titleDocument, currentTextColor(), currentShadow());
    // Only a repaint is asked for; callers that change the title's size call `updateGeometry`
    // themselves.
    update();
}

QRect QVChiseledTextButton::indicatorRect() const
{
    QStyleOptionButton option;
    option.initFrom(this);
    return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
}

QSize QVChiseledTextButton::sizeHint() const
{
    const QSizeF title = titleDocument.size();
    const int titleWidth = int(std::ceil(title.width()));
    // Rounding up keeps fractional sizes from being cut, and the extra row leaves room for a
    // shadow one point away. A title of 50.2 by 15.4 counts as 51 by 17; beside an indicator 14
    // wide and 14 high the check box asks for 69 by 17.
    const int titleHeight = int(std::ceil(title.height())) + 1;
    if (buttonKind == Kind::checkBox) {
        const QRect indicator = indicatorRect();
        return {indicator.width() + checkBoxSpacing + titleWidth, std::max(indicator.height(), titleHeight)};
    }
    QStyleOptionButton option;
    option.initFrom(this);
    // The style adds its own frame to the padded title: a title 51 wide is passed in as 75.
    return style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                     QSize(titleWidth + 2 * pushButtonPadding, titleHeight), this);
}

QPointF QVChiseledTextButton::titleOrigin() const
{
    const QSizeF title = titleDocument.size();
    if (buttonKind == Kind::checkBox) {
        const QRect indicator = indicatorRect();
        // `right()` of a QRect is its last pixel, hence the 1: an indicator at 0 that is 14 wide
        // ends at 13 and the title starts at 18. Whole-pixel rounding puts a title 15.4 high in a
        // button 17 high at y 1, which leaves row 0 for the shadow.
        return {double(indicator.right() + 1 + checkBoxSpacing), std::round((height() - title.height()) / 2)};
    }
    return {std::round((width() - title.width()) / 2), std::round((height() - title.height()) / 2)};
}

bool QVChiseledTextButton::event(QEvent *event)
{
    // Either event can mean another window, so the follower is told to look again.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        follower->follow();
    return QAbstractButton::event(event);
}

void QVChiseledTextButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        reapplyTitle();
    } else if (event->type() == QEvent::FontChange) {
        // The default font affects only text without a font of its own, and it changes the size
        // hint.
        titleDocument.setDefaultFont(font());
        updateGeometry();
    }
}

void QVChiseledTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    if (isDown())
        option.state |= QStyle::State_Sunken;
    if (buttonKind == Kind::checkBox) {
        // The primitive fills the rectangle it is given, so the option is narrowed from the whole
        // button to the indicator.
        option.rect = indicatorRect();
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    } else {
        if (!isDown())
            option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    }
    // The document draws from its own top left corner, so the painter is moved there, after the
    // bevel so that the title stays on top.
    painter.translate(titleOrigin());
    ZARNChiseledText::draw(painter, titleDocument, etched.shadowOffset);
}
