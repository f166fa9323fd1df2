// Exchanging or resizing one widget of a sheet while the window grows or shrinks by the difference
// and every other control keeps its place: the entry sheets exchange a field for one of another
// height this way.
//
// In a holder without a layout the other children move as fixed margins would keep them: a child
// whose top lies above the slot's bottom keeps its distance to the top, a child below the slot its
// distance to the bottom. In a holder with a layout the layout keeps them. The window (the holder
// itself when it is one) changes its height by the difference truncated to whole points, its top
// edge staying where it was.
#pragma once

#include <QSizeF>

class QWidget;

// Puts `newView` in the place of `oldView` inside `holder`: one point lower than the old widget's
// top, or one point higher when the old widget is a combo box (its frame draws outside its
// bounds). The old widget stays a hidden child of the holder, so that it can be exchanged back.
// Tab then goes `previousKeyView` → `firstKeyView` and `lastKeyView` → `nextKeyView`, for each
// pair given in full. Nothing happens without either widget or the holder, or when they are one.
void TLMResizeWindowKeepingSubviews(QWidget *oldView, QWidget *newView, QWidget *holder,
                                    QWidget *firstKeyView, QWidget *lastKeyView, QWidget *previousKeyView,
                                    QWidget *nextKeyView);

// Gives `view` (a child of `holder`) the height of `newSize` (its width is not used), truncated to
// whole points, keeping its top; children below it keep their distance to the bottom. Nothing
// happens without the view or the holder.
void TLMResizeViewKeepingSubviews(QWidget *view, QWidget *holder, const QSizeF &newSize);
