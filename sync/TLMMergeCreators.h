// The creators phase of a merge: the map from each creator index of the incoming database to the
// receiving database's index of the same creator. This form reads the incoming creators and maps
// each index to itself, which is right for copies of one document that share their creators
// table; renumbering the incoming database onto a merged creators list takes its place.
#pragma once

#include <QList>

class TLMMergeRun;

// The map, one element per incoming creator; false after a failed read.
[[nodiscard]] bool TLMMergeMapCreators(TLMMergeRun &run, QList<qint32> &creatorMap);
