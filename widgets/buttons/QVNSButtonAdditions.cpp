/*
 * Stores a second picture on a button as a dynamic property and makes a button take its main
 * picture again, either as the same icon or as a copy rebuilt pixmap by pixmap.
 */
#include "widgets/buttons/QVNSButtonAdditions.h"

#include <QAbstractButton>
#include <QVariant>

namespace {

const char *const alternateImageProperty = "alternateImage";

} // namespace

namespace QVNSButtonAdditions {

QIcon alternateImage(const QAbstractButton *button)
{
    return button->property(alternateImageProperty).value<QIcon>();
}

void setAlternateImage(QAbstractButton *button, const QIcon &image)
{
    // Setting an invalid QVariant removes a dynamic property, so a null image leaves no entry
    // behind.
    button->setProperty(alternateImageProperty, image.isNull() ? QVariant() : QVariant::fromValue(image));
}

void recacheImage(QAbstractButton *button)
{
    const QIcon image = button->icon();
    if (image.isNull())
        return;
    const QIcon alternate = alternateImage(button);
    // A copy that shares nothing with the old picture, so that nothing rendered from it is reused.
    QIcon fresh;
    // Each mode and state is copied at the sizes the icon reports for it; an icon that reports
    // none leaves the copy null, and the old picture is set back.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (const QIcon::State state : {QIcon::Off, QIcon::On})
            for (const QSize &size : image.availableSizes(mode, state))
                fresh.addPixmap(image.pixmap(size, mode, state), mode, state);
    button->setIcon(QIcon());
    button->setIcon(fresh.isNull() ? image : fresh);
    if (!alternate.isNull())
        setAlternateImage(button, alternate);
}

void redisplayImage(QAbstractButton *button)
{
    const QIcon image = button->icon();
    if (image.isNull())
        return;
    button->setIcon(QIcon());
    button->setIcon(image);
}

} // namespace QVNSButtonAdditions
