/*
 * Turns numbers into text and back in the default locale. Rounding happens only when showing:
 * value() returns the number as typed, so 2.31 is shown as 2.4 but read as 2.31.
 */
#include "checks/TLMCheckTemplateEditorNumberFormat.h"

#include "foundation/text/TLMLocalized.h"

#include <QLocale>

#include <cmath>

double TLMRoundAwayToTenth(double value)
{
    const double tenths = std::fabs(value) * 10;
    // A value that is a tenth already (36.5 reads as 364.99999...) stays.
    const double nearest = std::round(tenths);
    // 2.31 gives 23.1 tenths, which goes up to 24; working on the absolute value and restoring the
    // sign turns -2.31 into -2.4.
    const double rounded = std::fabs(tenths - nearest) < 1e-7 ? nearest : std::ceil(tenths);
    return std::copysign(rounded / 10, value);
}

QString TLMCheckTemplateEditorNumberFormat::text(double value) const
{
    const QLocale locale;
    if (integral)
        return locale.toString(qint64(std::llround(value)));
    // 12.96 rounds to 13.0 and is shown without a decimal.
    const double rounded = TLMRoundAwayToTenth(value);
    const bool whole = std::fabs(rounded - std::round(rounded)) < 1e-9;
    return locale.toString(whole ? std::round(rounded) : rounded, 'f', whole ? 0 : 1);
}

std::optional<double> TLMCheckTemplateEditorNumberFormat::value(const QString &text, QString *why) const
{
    const QLocale locale;
    bool read = false;
    const double number = locale.toDouble(text.trimmed(), &read);
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // NaN compares false with both limits, so the range test below would let it through.
    if (!read || !std::isfinite(number))
        return refuse(TLMLocalized("\"%1\" is not a number.").arg(text));
    if (integral && number != std::trunc(number))
        return refuse(TLMLocalized("Enter a whole number."));
    if (number < minimum || number > maximum)
        return refuse(TLMLocalized("Enter a number from %1 to %2.")
                          .arg(locale.toString(minimum), locale.toString(maximum)));
    return number;
}
