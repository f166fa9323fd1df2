// A figure in a fixed-width field (a balance in its scoop) is drawn smaller until it fits: cut at
// the front it would read as another number.
#pragma once

class QLabel;

// Shrinks the field's font, in half points down to 5 points, until its text fits the width its
// box gives it. It starts from the field's own size kept from before any shrinking, so that a
// shorter figure later grows back; family and weight are the field's present ones.
void ZARNFitFigureToField(QLabel *field);
