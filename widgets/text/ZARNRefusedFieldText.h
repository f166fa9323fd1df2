// A text field whose text was refused (an amount that is not wholly an amount, say): it keeps the
// typed text for the user to mend, is marked (a tinted background, and why in its tool tip and in
// the "refusedInput" property) until it is typed in again, takes the keyboard, and an alert names
// the field, by its accessible name, and says why.
#pragma once

#include <QString>

class QLineEdit;

void ZARNRefuseFieldText(QLineEdit *field, const QString &why);
// Takes the mark off; nothing for a field that has none.
void ZARNClearFieldRefusal(QLineEdit *field);
