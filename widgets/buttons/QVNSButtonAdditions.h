// Picture operations on every button. The alternate image (what a button shows while on, where a
// layout gives one) is kept as the button's property "alternateImage".
#pragma once

#include <QIcon>

class QAbstractButton;

namespace QVNSButtonAdditions {

QIcon alternateImage(const QAbstractButton *button);
void setAlternateImage(QAbstractButton *button, const QIcon &image);
// With a picture: the button takes its picture (and its alternate picture) again, so that it
// renders them anew. Without one, nothing changes.
void recacheImage(QAbstractButton *button);
// With a picture: the button takes it again and redraws it. Without one, nothing changes.
void redisplayImage(QAbstractButton *button);

} // namespace QVNSButtonAdditions
