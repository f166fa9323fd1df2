/*
 * Keeps the class-wide selection style and colour in file-level variables: color() answers with
 * the program's choice first, and otherwise with the user default, which is read once and kept
 * until reloadUserDefault or useUserDefaultColor.
 */
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include "platform/QVUserDefaults.h"

namespace {

quint32 classStyle = ZARNTableDefaultHighlight::initialStyle;
// The outer optional tells whether the program chose at all, the inner one what it chose; a set
// outer with an empty inner means the system's colour, and color() stops there.
std::optional<std::optional<QVRGBAColor>> programColor;
std::optional<std::optional<QVRGBAColor>> userDefaultColor; // nothing until first read

} // namespace

namespace ZARNTableDefaultHighlight {

quint32 style()
{
    return classStyle;
}

void setStyle(quint32 style)
{
    classStyle = style;
}

std::optional<QVRGBAColor> colorFromUserDefaults()
{
    const QVariant text = QVUserDefaults::objectForKey(QStringLiteral("tableHighlightColor"));
    if (!text.isValid())
        return std::nullopt;
    return QVRGBAColor::colorFromCalibratedRGBString(text.toString());
}

std::optional<QVRGBAColor> color()
{
    if (programColor)
        return *programColor;
    if (!userDefaultColor)
        userDefaultColor = colorFromUserDefaults();
    return *userDefaultColor;
}

void setColor(const std::optional<QVRGBAColor> &color)
{
    programColor = color;
}

void useUserDefaultColor()
{
    programColor.reset();
    userDefaultColor.reset();
}

void reloadUserDefault()
{
    if (!programColor)
        userDefaultColor = colorFromUserDefaults();
}

} // namespace ZARNTableDefaultHighlight
