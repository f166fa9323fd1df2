/*
 * Supplies the names and pictures behind the icon menu. One static table of groups is the source:
 * the flat name list is derived from it, so a new icon added there shows up in both. Pictures are
 * not kept here; each lookup builds a resource name from the icon name and asks the image loader
 * for it.
 */
#include "accounts/TLMAccountIcons.h"

#include "widgets/images/ZARNNSImageAdditions.h"

namespace {

// Joins motif and colour with an underscore: "coins" with {"", "silver"} gives "coins" and
// "coins_silver", in the order of the colours.
QStringList coloured(const QString &motif, const QStringList &colours)
{
    QStringList names;
    for (const QString &colour : colours)
        names << (colour.isEmpty() ? motif : motif + QLatin1Char('_') + colour);
    return names;
}

// A name may yield several images, of which the first is taken; an empty list becomes a null
// QImage, so callers test isNull().
QImage firstImage(const QString &name)
{
    const QList<QImage> image = ZARNNSImageAdditions::imageNamed(name);
    return image.isEmpty() ? QImage() : image.first();
}

} // namespace

namespace TLMAccountIcons {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Where a group has a submenu, the shown icon is also one of its entries.
const QList<TLMAccountIconGroup> &builtInGroups()
{
    // An empty colour is the motif's own name.
    static const QList<TLMAccountIconGroup> groups = {
        {QStringLiteral("dollar"), {}},
        {QStringLiteral("euro"), {}},
        {QStringLiteral("dollarstack"), {}},
        {QStringLiteral("eurostack"), {}},
        {QStringLiteral("check_white"),
         coloured(QStringLiteral("check"), {"blue", "gray", "green", "purple", "red", "white", "yellow"})},
        {QStringLiteral("credit_gray"),
         coloured(QStringLiteral("credit"),
                  {"blue", "coal", "gray", "green", "orange", "purple", "red", "sand", "white", "yellow"})},
        {QStringLiteral("coins"), coloured(QStringLiteral("coins"), {"", "silver"})},
        {QStringLiteral("house_yellow"),
         coloured(QStringLiteral("house"),
                  {"blue", "brown", "gray", "green", "red", "tan", "white", "yellow"})},
        {QStringLiteral("loan"),
         coloured(QStringLiteral("loan"), {"blue", "green", "purple", "red", "yellow", ""})},
        {QStringLiteral("moneybag"),
         coloured(QStringLiteral("moneybag"), {"blue", "gray", "green", "purple", "red", "", "yellow"})},
        {QStringLiteral("pig"),
         coloured(QStringLiteral("pig"), {"blue", "gold", "green", "orange", "", "purple", "silver"})},
        {QStringLiteral("college"),
         coloured(QStringLiteral("college"), {"", "blue", "green", "purple", "red", "white", "yellow"})},
        {QStringLiteral("SUV_green"), coloured(QStringLiteral("SUV"), {"black", "blue", "gray", "green",
                                                                       "red", "tan", "white", "yellow"})},
        {QStringLiteral("car_red"), coloured(QStringLiteral("car"), {"black", "blue", "gray", "green", "red",
                                                                     "tan", "white", "yellow"})},
        {QStringLiteral("truck_blue"), coloured(QStringLiteral("truck"), {"black", "blue", "gray", "green",
                                                                          "red", "tan", "white", "yellow"})},
        {QStringLiteral("chest_brown"),
         coloured(QStringLiteral("chest"),
                  {"black", "blue", "brown", "gray", "green", "purple", "red", "yellow"})},
        {QStringLiteral("vacation"), {}},
        {QStringLiteral("hospital"), {}},
    };
    return groups;
}

QStringList builtInNames()
{
    QStringList names;
    // A group with a submenu adds just the submenu's names, because the shown icon is already
    // among them; adding both would list it twice.
    for (const TLMAccountIconGroup &group : builtInGroups())
        names << (group.icons.isEmpty() ? QStringList{group.shown} : group.icons);
    return names;
}

QImage smallIcon(const QString &name)
{
    return firstImage(QStringLiteral("accounticon_") + name);
}

// The suffix follows the whole name: "coins_silver" is looked up as
// "accounticon_coins_silver_128".
QImage largeIcon(const QString &name)
{
    return firstImage(QStringLiteral("accounticon_") + name + QStringLiteral("_128"));
}

} // namespace TLMAccountIcons
