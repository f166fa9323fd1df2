/*
 * Builds a register's drawing settings from the shared preferences, starting from the application
 * font and changing only its size.
 */
#include "register/TLMRegisterAppearance.h"

#include "model/preferences/TLMPreferences.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>

TLMRegisterAppearance TLMRegisterAppearance::fromPreferences()
{
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    TLMRegisterAppearance appearance;
    appearance.font = QGuiApplication::font();
    appearance.font.setPointSizeF(preferences.entryFontSize());
    appearance.depositsColor = ZARNNSColorAdditions::colorWithRGBAColor(preferences.depositsColor());
    appearance.debitsColor = ZARNNSColorAdditions::colorWithRGBAColor(preferences.debitsColor());
    appearance.futureEntriesAlpha = preferences.futureEntriesAlpha();
    appearance.useColorsForAccountBalancesAndTotals = preferences.useColorsForAccountBalancesAndTotals();
    // Measured after the size is set, since the height follows the font: 14.2 rounds up to 15 and
    // gives rows of 19. Rounding down could cut the text.
    appearance.rowHeight = int(std::ceil(QFontMetricsF(appearance.font).height())) + 4;
    return appearance;
}
