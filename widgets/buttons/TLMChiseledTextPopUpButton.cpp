/*
 * Colours two etched pop-up buttons by turning a pop-up colour into the label colour of the same
 * name and asking a text field class for its value. Colours without a label counterpart come from
 * the base button. Each constructor updates the pictures again, because its own classColor takes
 * part only from then on.
 */
#include "widgets/buttons/TLMChiseledTextPopUpButton.h"

#include "widgets/text/TLMChiseledTextField.h"

#include <optional>

namespace {

// The label colour a pop-up colour names; none for the highlight colours.
std::optional<ZARNChiseledColor> labelColor(ZARNChiseledPopUpColor which)
{
    switch (which) {
    case ZARNChiseledPopUpColor::active:
        return ZARNChiseledColor::active;
    case ZARNChiseledPopUpColor::shadowActive:
        return ZARNChiseledColor::shadowActive;
    case ZARNChiseledPopUpColor::inactive:
        return ZARNChiseledColor::inactive;
    case ZARNChiseledPopUpColor::shadowInactive:
        return ZARNChiseledColor::shadowInactive;
    case ZARNChiseledPopUpColor::disabled:
        return ZARNChiseledColor::disabled;
    case ZARNChiseledPopUpColor::highlight:
    case ZARNChiseledPopUpColor::shadowHighlight:
        break;
    }
    return std::nullopt;
}

} // namespace

// The base's constructor drew the pictures in its own colours: a constructor calls no override.
TLMChiseledTextPopUpButton::TLMChiseledTextPopUpButton(QWidget *parent) : ZARNChiseledTextPopUpButton(parent)
{
    updateImages();
}

QColor TLMChiseledTextPopUpButton::classColor(ZARNChiseledPopUpColor which) const
{
    const auto label = labelColor(which);
    // For example, active takes the field's active colour, while highlight has no label colour and
    // goes to the base.
    return label ? TLMChiseledTextField::schemeColor(*label) : ZARNChiseledTextPopUpButton::classColor(which);
}

TLMChiseledTextPopUpButton_2::TLMChiseledTextPopUpButton_2(QWidget *parent)
    : TLMChiseledTextPopUpButton(parent)
{
    // The parent's constructor ran with the parent's classColor, so the pictures need this class's
    // colours now.
    updateImages();
}

QColor TLMChiseledTextPopUpButton_2::classColor(ZARNChiseledPopUpColor which) const
{
    const auto label = labelColor(which);
    return label ? TLMChiseledTextField_2::schemeColor(*label)
                 : ZARNChiseledTextPopUpButton::classColor(which);
}
