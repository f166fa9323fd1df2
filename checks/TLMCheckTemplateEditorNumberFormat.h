// How the template editor's number fields show and read their numbers: in the user's number format,
// shown rounded away from zero to a tenth, read only when the whole text is a number within the
// field's limits.
#pragma once

#include <QString>

#include <optional>

struct TLMCheckTemplateEditorNumberFormat
{
    double minimum = 0;
    double maximum = 0;
    // Whole numbers only (the count of checks on a page).
    bool integral = false;

    // Positions: −2000 to 2000; sizes: 1 to 2000; the space between checks: 0 (checks that touch,
    // as the built-in templates have them) to 2000; checks on a page: 1 to 100.
    static TLMCheckTemplateEditorNumberFormat position() { return {-2000, 2000, false}; }
    static TLMCheckTemplateEditorNumberFormat size() { return {1, 2000, false}; }
    static TLMCheckTemplateEditorNumberFormat spacing() { return {0, 2000, false}; }
    static TLMCheckTemplateEditorNumberFormat quantity() { return {1, 100, true}; }

    QString text(double value) const;
    // Nothing when the text is not wholly a number within the limits; `why` then says why.
    std::optional<double> value(const QString &text, QString *why = nullptr) const;
};

// The value rounded away from zero to a multiple of 0.1.
double TLMRoundAwayToTenth(double value);
