// The template editor's rules for elements that need no window: what "Data" an element keeps when
// its kind changes, and moving selected elements one place back or forward in their list.
#pragma once

#include "checks/TLMCheckDictionary.h"

#include <QList>

#include <optional>

// The element kinds by number: the number is the tag of the kind pop-up's item.
const QStringList &TLMCheckElementKinds();
// The number of a kind, ignoring letter case; -1 for one that is not known.
int TLMCheckElementKindNumber(const QString &kind);

// Sets the element's "Kind" to `kind`, adjusting "Data": a Text element turned Image gets a blank
// 20 × 20 picture, Text or Image turned anything else loses its "Data", anything turned Text gets
// a sample text. False, with nothing changed, when the kind is the same ignoring letter case.
bool TLMChangeCheckElementKind(TLMCheckDictionary &element, const QString &kind);

// Where a move one place toward the start (or the end) of a list of `count` begins for the selected
// indexes `selected`: the selected elements already at that end stay. Nothing when none can move.
std::optional<int> TLMBackwardMoveStart(const QList<int> &selected);
std::optional<int> TLMForwardMoveStart(const QList<int> &selected, int count);
// The moves themselves; false when nothing moved.
bool TLMMoveElementsBackward(TLMCheckDictionaryList &list, const QList<int> &selected);
bool TLMMoveElementsForward(TLMCheckDictionaryList &list, const QList<int> &selected);
