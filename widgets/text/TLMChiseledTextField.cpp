#include "widgets/text/TLMChiseledTextField.h"

#include <array>

namespace {

// One grey for red, green and blue, with its alpha.
struct Grey
{
    double white;
    double alpha;
};

// A scheme's five colours in the order of ZARNChiseledColor: active, shadow active, inactive,
// shadow inactive, disabled.
using Scheme = std::array<Grey, 5>;

constexpr Scheme firstScheme = {{{0.96, 1.0}, {0.1, 0.9}, {0.7, 0.9}, {0.1, 0.7}, {0.3, 0.7}}};
constexpr Scheme secondScheme = {{{0.975, 1.0}, {0.05, 0.9}, {0.7, 0.9}, {0.05, 0.7}, {0.3, 0.7}}};
// Disabled is the inactive colour.
constexpr Scheme thirdScheme = {{{0.975, 1.0}, {0.05, 0.9}, {0.95, 1.0}, {0.05, 0.95}, {0.95, 1.0}}};

QColor colorOf(const Scheme &scheme, ZARNChiseledColor which)
{
    const Grey grey = scheme.at(size_t(which));
    return QColor::fromRgbF(float(grey.white), float(grey.white), float(grey.white), float(grey.alpha));
}

// The second and third schemes put the shadow one point below the text.
void setShadowBelow(ZARNChiseledTextField &field)
{
    field.setShadowOffset(QPointF(0, 1));
    field.setShadowBlurRadius(0);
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
    setStringValue(text);
}

QColor TLMChiseledTextField::classColor(ZARNChiseledColor which) const
{
    return schemeColor(which);
}

QColor TLMChiseledTextField::schemeColor(ZARNChiseledColor which)
{
    return colorOf(firstScheme, which);
}

TLMChiseledTextField_2::TLMChiseledTextField_2(QWidget *parent) : TLMChiseledTextField(parent)
{
    initColors();
    initShadow();
    syncTextColorAndShadow();
}

void TLMChiseledTextField_2::initShadow()
{
    setShadowBelow(*this);
}

QColor TLMChiseledTextField_2::classColor(ZARNChiseledColor which) const
{
    return schemeColor(which);
}

QColor TLMChiseledTextField_2::schemeColor(ZARNChiseledColor which)
{
    return colorOf(secondScheme, which);
}

TLMChiseledTextField_3::TLMChiseledTextField_3(QWidget *parent) : TLMChiseledTextField(parent)
{
    initColors();
    setShadowBelow(*this);
    syncTextColorAndShadow();
}

QColor TLMChiseledTextField_3::classColor(ZARNChiseledColor which) const
{
    // Disabled is the class's inactive colour, whatever a subclass makes that.
    return which == ZARNChiseledColor::disabled ? classColor(ZARNChiseledColor::inactive)
                                                : colorOf(thirdScheme, which);
}

void TLMChiseledTextField_3::setSuspendDrawing(bool suspend)
{
    suspended = suspend;
    update();
}

void TLMChiseledTextField_3::paintEvent(QPaintEvent *event)
{
    if (!suspended)
        TLMChiseledTextField::paintEvent(event);
}
