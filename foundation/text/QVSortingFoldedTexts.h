// The texts of a sorted unique list (QVSortUniqueStrings) folded as QString's case-insensitive
// comparison folds them, kept one after the other in one buffer: a search for a typed text reads
// one run of memory instead of every text where its record put it, and compares plain units
// instead of folding each text again for every keystroke.
#pragma once

#include <QStringView>

#include <string>
#include <vector>

// Writes `text` folded unit by unit as QString's case-insensitive comparison folds it: a low
// surrogate after a high one stands for the folded pair's low half, every other unit for itself
// folded (so the text keeps its length). Answers the end of what it wrote.
char16_t *QVWriteCaseFolded(char16_t *out, QStringView text);
// The same one byte a unit, for a text that folds into the Latin-1 range throughout; null, having
// written part of it, for a text with a unit that folds out of it.
uchar *QVWriteCaseFoldedNarrow(uchar *out, QStringView text);

struct QVSortedFoldedTexts
{
    // The folded texts in the order they were given to the sort: one byte a unit in `bytes` when
    // every text of the list folds into the Latin-1 range throughout, else two in `units`. Only the
    // one `narrow` names is read; the other keeps its memory for the next sort.
    bool narrow = false;
    std::vector<uchar> bytes;
    std::vector<char16_t> units;
    // Where each given text's folded run starts, with the end of the last one after them. Both these
    // and the places take four bytes each, as a search reads them all: a list whose texts hold 2^32
    // units would not fit in memory.
    std::vector<quint32> starts;
    // Each given text's place in the sorted list, or -1 where it was dropped as a duplicate.
    std::vector<qint32> places;
    // How many texts the sorted list holds.
    qsizetype sortedCount = 0;
    // Told apart for every sort that fills these, so that finds made from an earlier sort are never
    // taken for finds in this one.
    quint64 generation = 0;
};

// The places in the sorted list of the texts that hold a typed text, ignoring case, each group in
// list order: those that begin with it, and those that hold it only further on. Four bytes each, as
// the places of the sort: the next keystroke reads them all again.
struct QVFoldedTextMatches
{
    std::vector<qint32> starting;
    std::vector<qint32> containing;
    // What a search for a text that holds this one reads instead of all the texts: every text
    // holding it holds this one too. The folded text searched for, the sort it searched, and the
    // folded texts of the finds one after another (in the width of the sort's), with where each
    // starts and the end of the last after them, and each one's place in the sorted list. While the
    // user types, most texts drop out with the first letters: the finds are a short run of memory
    // where all the texts are a long one. Without starts (taken over by a later search) all the
    // texts are read. The byte runs are followed by a few spare bytes, so that a search may read a
    // vector's width past the last one.
    std::u16string needle;
    quint64 generation = 0;
    std::vector<uchar> foundBytes;
    std::vector<char16_t> foundUnits;
    std::vector<quint32> foundStarts;
    std::vector<qint32> foundPlaces;
};

// Whether QVFoldedTextsMatching answers for `text` as QStringMatcher ignoring case would: not for a
// text with surrogates, which the matcher compares as whole folded pairs.
bool QVFoldedTextsCanMatch(QStringView text);
// The texts that hold `text` (not empty, QVFoldedTextsCanMatch) ignoring case. Given the matches of
// an earlier search of the same texts (as they are now), only its finds are searched when `text`
// holds what it searched for, ignoring case; else all the texts are. The earlier finds are then
// searched where they lie and the new ones kept there, taken over from the earlier matches, which
// keep their places and needle but no longer serve a search: no second copy of them is written.
QVFoldedTextMatches QVFoldedTextsMatching(const QVSortedFoldedTexts &texts, QStringView text,
                                          QVFoldedTextMatches *earlier = nullptr);
