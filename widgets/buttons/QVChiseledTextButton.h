// A push button or check box whose title is drawn etched (see ZARNChiseledText.h): the title's
// colour and one-point shadow follow the button's state, active, inactive or disabled. A disabled
// title has no shadow at all.
//
// The class colours are those of ZARNChiseledTextField, shared: changing one changes the other. A
// colour-scheme subclass overrides classColor and calls initColors() in its own constructor. Setting
// an active colour also sets the disabled colour to the active one darkened to a third (alpha 0.9);
// an invalid colour gives back the class's. The shadow sits one point above the title. Setters do
// not redraw: a new colour shows when the title is next applied (a new title, enabling, activation).
#pragma once

#include "widgets/buttons/ZARNChiseledText.h"

#include <QAbstractButton>
#include <QTextDocument>

class QVChiseledTextButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { pushButton, checkBox };

    explicit QVChiseledTextButton(QWidget *parent = nullptr) : QVChiseledTextButton(Kind::pushButton, parent)
    {
    }
    explicit QVChiseledTextButton(Kind kind, QWidget *parent = nullptr);
    QVChiseledTextButton(Kind kind, const QString &title, QWidget *parent = nullptr);

    Kind kind() const { return buttonKind; }

    // The class colours: those of the etched text field.
    static QColor classColorOfClass(ZARNChiseledColor which);
    static void setClassColor(ZARNChiseledColor which, const QColor &color);

    QColor color(ZARNChiseledColor which) const { return etched.color(which); }
    void setColor(ZARNChiseledColor which, const QColor &color);
    QColor activeColor() const { return color(ZARNChiseledColor::active); }
    void setActiveColor(const QColor &c) { setColor(ZARNChiseledColor::active, c); }
    QColor inactiveColor() const { return color(ZARNChiseledColor::inactive); }
    void setInactiveColor(const QColor &c) { setColor(ZARNChiseledColor::inactive, c); }
    QColor shadowActiveColor() const { return color(ZARNChiseledColor::shadowActive); }
    void setShadowActiveColor(const QColor &c) { setColor(ZARNChiseledColor::shadowActive, c); }
    QColor shadowInactiveColor() const { return color(ZARNChiseledColor::shadowInactive); }
    void setShadowInactiveColor(const QColor &c) { setColor(ZARNChiseledColor::shadowInactive, c); }
    QColor disabledColor() const { return color(ZARNChiseledColor::disabled); }
    void setDisabledColor(const QColor &c) { setColor(ZARNChiseledColor::disabled, c); }

    // y pointing down: (0, -1) puts the shadow one point above the title.
    QPointF shadowOffset() const { return etched.shadowOffset; }
    void setShadowOffset(const QPointF &offset) { etched.shadowOffset = offset; }
    float shadowBlurRadius() const { return etched.shadowBlurRadius; }
    void setShadowBlurRadius(float radius) { etched.shadowBlurRadius = radius; }

    bool isActive() const { return etched.isActive; }
    void activate();
    void deactivate();

    QColor currentTextColor() const;
    // None while disabled.
    std::optional<ZARNChiseledShadow> currentShadow() const;

    // The title, plain or rich (HTML); its fonts and other attributes stay, its colour and shadow
    // are the button's.
    void setTitle(const QString &title);
    void setAttributedTitle(const QString &richText);
    const QTextDocument &attributedTitle() const { return titleDocument; }
    // Applies the current colour and shadow to the title again.
    void reapplyTitle();

    // Copies the class colours into the instance, in the order active, inactive, shadow active,
    // shadow inactive, disabled: the last leaves the class's disabled colour in place.
    void initColors();
    void initShadow();

    QSize sizeHint() const override;

protected:
    virtual QColor classColor(ZARNChiseledColor which) const { return classColorOfClass(which); }
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect indicatorRect() const;
    QPointF titleOrigin() const;

    Kind buttonKind;
    ZARNChiseledStyle etched;
    QTextDocument titleDocument;
    ZARNChiseledText::Follower *follower = nullptr;
};
