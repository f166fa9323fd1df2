/*
 * Supplies fixed grey text and shadow colours to the etched button, and has its colours and title
 * set up again once this class's override is in force.
 */
#include "widgets/buttons/TLMChiseledTextButton.h"

TLMChiseledTextButton::TLMChiseledTextButton(Kind kind, QWidget *parent) : QVChiseledTextButton(kind, parent)
{
    // Virtual calls made in the base's constructor cannot reach this classColor. The colours come
    // first, then the title is applied again.
    initColors();
    reapplyTitle();
}

TLMChiseledTextButton::TLMChiseledTextButton(Kind kind, const QString &title, QWidget *parent)
    : TLMChiseledTextButton(kind, parent)
{
    setTitle(title);
}

QColor TLMChiseledTextButton::classColor(ZARNChiseledColor which) const
{
    const auto grey = [](float white, float alpha) { return QColor::fromRgbF(white, white, white, alpha); };
    switch (which) {
    case ZARNChiseledColor::active:
        return grey(0.149f, 1.0f);
    case ZARNChiseledColor::shadowActive:
        return grey(0.8078f, 0.9f);
    case ZARNChiseledColor::inactive:
        return grey(0.3f, 0.9f);
    case ZARNChiseledColor::shadowInactive:
        return grey(0.8078f, 0.7f);
    case ZARNChiseledColor::disabled:
        return grey(0.3f, 1.0f);
    }
    return {};
}
