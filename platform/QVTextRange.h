// A stretch of text: where it starts and how many UTF-16 units it spans. The platform's text
// fields and formatters speak of selections with it, and the kit's text operations of lines and
// fields, so it lives here, below both.
#pragma once

#include <QtGlobal>

struct QVTextRange
{
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const QVTextRange &) const = default;
};
