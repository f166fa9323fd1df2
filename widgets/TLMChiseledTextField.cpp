/*
 * Supplies the grey text and shadow colours of a chiseled text field for its active, inactive and
 * disabled states, in three variants. Each constructor sets up its colours first and then calls
 * syncTextColorAndShadow. The variants derive from the first class and repeat that setup, because
 * a virtual call made while a base constructor runs cannot reach the derived class's classColor.
 */
#include "widgets/TLMChiseledTextField.h"

namespace {

// One grey for red, green and blue, with its alpha.
QColor grey(double white, double alpha)
{
    // Both arguments run from 0 to 1: white 0.96 with alpha 1.0 is an opaque grey of about 245 in
    // 255.
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

} // namespace

TLMChiseledTextField::TLMChiseledTextField(QWidget *parent) : ZARNChiseledTextField(parent)
{
    initColors();
    syncTextColorAndShadow();
}

TLMChiseledTextField::TLMChiseledTextField(const QString &text, QWidget *parent)
    : TLMChiseledTextField(parent)
{
    // The delegated constructor has finished by now, so colours and shadow are set before the text
    // arrives.
    setStringValue(text);
}

QColor TLMChiseledTextField::classColor(ZARNChiseledColor which) const
{
    return schemeColor(which);
}

QColor TLMChiseledTextField::schemeColor(ZARNChiseledColor which)
{
    switch (which) {
    case ZARNChiseledColor::active:
        return grey(0.96, 1.0);
    case ZARNChiseledColor::shadowActive:
        return grey(0.1, 0.9);
    case ZARNChiseledColor::inactive:
        return grey(0.7, 0.9);
    case ZARNChiseledColor::shadowInactive:
        return grey(0.1, 0.7);
    case ZARNChiseledColor::disabled:
        return grey(0.3, 0.7);
    }
    // Reached only by a value outside the enumerators; the result is an invalid QColor.
    return {};
}

TLMChiseledTextField_2::TLMChiseledTextField_2(QWidget *parent) : TLMChiseledTextField(parent)
{
    initColors();
    initShadow();
    // Comes last so that it follows both the new colours and the new shadow geometry.
    syncTextColorAndShadow();
}

void TLMChiseledTextField_2::initShadow()
{
    setShadowOffset(QPointF(0, 1));
    // A radius of 0 leaves the shadow with a hard edge, one unit away from the text.
    setShadowBlurRadius(0);
}

QColor TLMChiseledTextField_2::classColor(ZARNChiseledColor which) const
{
    return schemeColor(which);
}

QColor TLMChiseledTextField_2::schemeColor(ZARNChiseledColor which)
{
    switch (which) {
    case ZARNChiseledColor::active:
        return grey(0.975, 1.0);
    case ZARNChiseledColor::shadowActive:
        return grey(0.05, 0.9);
    case ZARNChiseledColor::inactive:
        return grey(0.7, 0.9);
    case ZARNChiseledColor::shadowInactive:
        return grey(0.05, 0.7);
    case ZARNChiseledColor::disabled:
        return grey(0.3, 0.7);
    }
    return {};
}

TLMChiseledTextField_3::TLMChiseledTextField_3(QWidget *parent) : TLMChiseledTextField(parent)
{
    initColors();
    setShadowOffset(QPointF(0, 1));
    setShadowBlurRadius(0);
    syncTextColorAndShadow();
}

QColor TLMChiseledTextField_3::classColor(ZARNChiseledColor which) const
{
    switch (which) {
    case ZARNChiseledColor::active:
        return grey(0.975, 1.0);
    case ZARNChiseledColor::shadowActive:
        return grey(0.05, 0.9);
    case ZARNChiseledColor::inactive:
        return grey(0.95, 1.0);
    case ZARNChiseledColor::shadowInactive:
        return grey(0.05, 0.95);
    case ZARNChiseledColor::disabled:
        // Disabled looks the same as inactive here, grey 0.95 at full alpha, where the other two
        // variants dim it to 0.3 at 0.7.
        return classColor(ZARNChiseledColor::inactive);
    }
    return {};
}

void TLMChiseledTextField_3::setSuspendDrawing(bool suspend)
{
    suspended = suspend;
    // Schedules a repaint in both directions: suspending clears the text already on screen,
    // resuming brings it back.
    update();
}

void TLMChiseledTextField_3::paintEvent(QPaintEvent *event)
{
    if (!suspended)
        TLMChiseledTextField::paintEvent(event);
}
