/*
 * Holds one set of selection colours for the whole process and derives it on demand. The plain
 * colour getters read it through an accessor that runs a refresh when nothing has been computed
 * yet, and a refresh replaces the set as a whole. The getters that take a view only choose between
 * the active and inactive entries, by focus, window and enabled state. The set is static data
 * without a lock, and it reads widgets and the application palette, so calls belong on the GUI
 * thread.
 */
#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"

#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

struct SelectionColors
{
    QColor active;
    QColor inactive;
    QColor outlineActive;
    QColor outlineInactive;
    std::shared_ptr<const ZARNSelectionGradient> gradient;
};

// Empty until the first refresh, which is how the accessor below tells that the colours still have
// to be computed.
std::optional<SelectionColors> &shared()
{
    static std::optional<SelectionColors> colors;
    return colors;
}

struct HSB
{
    float hue, saturation, brightness, alpha;
};

HSB hsbOf(const QColor &color)
{
    HSB hsb{};
    color.toHsv().getHsvF(&hsb.hue, &hsb.saturation, &hsb.brightness, &hsb.alpha);
    return hsb;
}

// Qt refuses components outside 0 to 1 (a grey's hue is -1), so each is held within them.
QColor deviceHSB(float hue, float saturation, float brightness, float alpha)
{
    const auto unit = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    return QColor::fromHsvF(unit(hue), unit(saturation), unit(brightness), unit(alpha));
}

QColor outlineColorOf(const QColor &fill)
{
    const HSB hsb = hsbOf(fill);
    return deviceHSB(hsb.hue, hsb.saturation, hsb.brightness * 0.8f, 1.0f);
}

// The reference is mutable so that the gradient can be stored in the set later. Dereferencing is
// valid because a refresh fills the optional on every path.
SelectionColors &colors()
{
    if (!shared())
        ZARNNSTableViewSelectionColorAdditions::refreshColors();
    return *shared();
}

} // namespace

namespace ZARNNSTableViewSelectionColorAdditions {

void refreshColors()
{
    ZARNTableDefaultHighlight::reloadUserDefault();
    SelectionColors fresh;
    const std::optional<QVRGBAColor> chosen = ZARNTableDefaultHighlight::color();
    fresh.active = chosen ? ZARNNSColorAdditions::colorWithRGBAColor(*chosen)
                          : QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    fresh.inactive = QColor::fromRgbF(0.7f, 0.7f, 0.7f, 1.0f);
    fresh.outlineActive = outlineColorOf(fresh.active);
    fresh.outlineInactive = outlineColorOf(fresh.inactive);
    // The new set carries no gradient, so this assignment also drops the old one; a caller still
    // holding that pointer keeps its object alive.
    shared() = fresh;
}

void observeApplicationActivation()
{
    static bool observing = false;
    // Without an application the flag stays false, so a later call can still connect; once
    // connected, further calls do nothing.
    if (observing || !qApp)
        return;
    observing = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshColors();
    });
}

bool selectionShouldDrawActive(const QWidget *view)
{
    if (!view)
        return false;
    const QWidget *window = view->window();
    const QWidget *focus = window->focusWidget();
    // A window remembers its focus widget even while it is inactive, so focus alone does not prove
    // the active look and the window is tested as well.
    const bool focused = focus && (focus == view || view->isAncestorOf(focus));
    return focused && window->isActiveWindow() && view->isEnabled();
}

QColor selectionColor(const QWidget *view)
{
    return selectionShouldDrawActive(view) ? selectionActiveColor() : selectionInactiveColor();
}

QColor selectionOutlineColor(const QWidget *view)
{
    return selectionShouldDrawActive(view) ? selectionOutlineActiveColor() : selectionOutlineInactiveColor();
}

QColor selectionActiveColor()
{
    return colors().active;
}

QColor selectionInactiveColor()
{
    return colors().inactive;
}

QColor selectionOutlineActiveColor()
{
    return colors().outlineActive;
}

QColor selectionOutlineInactiveColor()
{
    return colors().outlineInactive;
}

std::shared_ptr<const ZARNSelectionGradient> selectionGradient()
{
    SelectionColors &current = colors();
    if (!current.gradient) {
        // With saturation 0.8 and brightness 0.9 the top gets 0.5 and 1.1, held at 1, and the
        // bottom 0.75 and 0.85.
        const HSB base = hsbOf(current.active);
        current.gradient = std::make_shared<const ZARNSelectionGradient>(ZARNSelectionGradient{
            deviceHSB(base.hue, base.saturation - 0.3f, base.brightness + 0.2f, base.alpha),
            deviceHSB(base.hue, base.saturation - 0.05f, base.brightness - 0.05f, base.alpha)});
    }
    return current.gradient;
}

} // namespace ZARNNSTableViewSelectionColorAdditions
