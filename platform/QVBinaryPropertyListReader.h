// The reader of binary property lists ("bplist00"). Objects of a binary list refer to each other
// by index, so a few hundred bytes of objects that each refer twice to the next stand for millions
// of values. Every object is read once and shared by all that refer to it, and the list is refused
// once the tree it stands for passes a bound: more values than one per byte of input plus 2^20, or
// more string and data bytes than four per byte of input plus 64 MiB. No writer produces such
// a list: every value but the root takes a reference of at least one byte, and writers share only
// equal strings, numbers and the like. Nesting is bounded by QVPropertyListMaxDepth, and objects
// that contain themselves are refused.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Whether `data` starts as a binary property list.
[[nodiscard]] bool QVIsBinaryPropertyList(const QByteArray &data);

// The value of the binary property list `data`; an invalid QVariant, with the reason in `error`
// (may be null), when it is malformed or passes a bound.
[[nodiscard]] QVariant QVBinaryPropertyListRead(const QByteArray &data, QString *error);
