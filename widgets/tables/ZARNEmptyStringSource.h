// What the empty-list overlay asks the kit view it covers: the texts to show while the view has no
// rows, and how many rows it has.
#pragma once

#include <QString>

class ZARNEmptyStringSource
{
public:
    virtual ~ZARNEmptyStringSource() = default;
    // Plain text, shown grey, bold and centred; null for none.
    virtual QString emptyString() const = 0;
    // Styled (rich) text shown with its own styles; it wins over the plain text. Null for none.
    virtual QString emptyAttributedString() const = 0;
    virtual qint64 numberOfRows() const = 0;
};
