/*
 * Changes an element's kind together with the data that belongs to it, and moves selected elements
 * one place within their list. Each move first finds a start index, which leaves out the selected
 * run already resting against that end, then swaps the other selected elements with their
 * neighbours. Indexes count from 0 and may come unsorted or repeated.
 */
#include "checks/TLMCheckTemplateEditorElementEdits.h"

#include "foundation/text/TLMLocalized.h"

#include <QImage>

#include <algorithm>

namespace {

const QString dataKey = QStringLiteral("Data");

bool sameKind(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Duplicates must go: a repeated index would be swapped twice in a move, which puts the element
// back.
QList<int> sorted(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

} // namespace

const QStringList &TLMCheckElementKinds()
{
    // The position is the number, so a kind inserted in the middle renumbers those after it;
    // "Image" is 9 and "Text" is 11.
    static const QStringList kinds{
        QStringLiteral("Amount"),
        QStringLiteral("Bank City And State"),
        QStringLiteral("Bank Name"),
        QStringLiteral("Bank Street Address"),
        QStringLiteral("Category"),
        QStringLiteral("Full Category"),
        QStringLiteral("Date"),
        QStringLiteral("Description"),
        QStringLiteral("Expanded Amount"),
        QStringLiteral("Image"),
        QStringLiteral("Notes"),
        QStringLiteral("Text"),
        QStringLiteral("To"),
        QStringLiteral("Year"),
        QStringLiteral("Account"),
        QStringLiteral("Protected Amount"),
        QStringLiteral("Split Line Items"),
        QStringLiteral("To Address"),
        QStringLiteral("Check Number"),
        QStringLiteral("To Address Optional"),
    };
    return kinds;
}

int TLMCheckElementKindNumber(const QString &kind)
{
    const QStringList &kinds = TLMCheckElementKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (sameKind(kinds[i], kind))
            return i;
    return -1;
}

bool TLMChangeCheckElementKind(TLMCheckDictionary &element, const QString &kind)
{
    const QString old = element.string(QStringLiteral("Kind"));
    if (sameKind(old, kind))
        return false;
    const QString text = QStringLiteral("Text");
    const QString image = QStringLiteral("Image");
    // Only Text gets the blank picture here; another kind turned Image, such as Amount, keeps its
    // "Data" as it is.
    if (sameKind(old, text) && sameKind(kind, image)) {
        QImage blank(20, 20, QImage::Format_ARGB32_Premultiplied);
        // The pixels of a new QImage are uninitialised until filled.
        blank.fill(Qt::transparent);
        element.setValue(dataKey, blank);
    } else if (sameKind(kind, text)) {
        element.setValue(dataKey, TLMLocalized("Test Text"));
    } else if (sameKind(old, text) || sameKind(old, image)) {
        element.removeValue(dataKey);
    }
    element.setValue(QStringLiteral("Kind"), kind);
    return true;
}

std::optional<int> TLMBackwardMoveStart(const QList<int> &selected)
{
    const QList<int> s = sorted(selected);
    // With 0, 1 and 3 selected, 0 is at the start and 1 rests against it, so the result is 3.
    qsizetype at = 0;
    while (at < s.size() && s[at] <= 0)
        ++at;
    // Selected elements that already form the start of the list stay where they are.
    while (at < s.size() && s.contains(s[at] - 1))
        ++at;
    if (at >= s.size())
        return std::nullopt;
    return s[at];
}

std::optional<int> TLMForwardMoveStart(const QList<int> &selected, int count)
{
    const QList<int> s = sorted(selected);
    qsizetype at = s.size() - 1;
    while (at >= 0 && s[at] >= count - 1)
        --at;
    while (at >= 0 && s.contains(s[at] + 1))
        --at;
    if (at < 0)
        return std::nullopt;
    return s[at];
}

bool TLMMoveElementsBackward(TLMCheckDictionaryList &list, const QList<int> &selected)
{
    const std::optional<int> start = TLMBackwardMoveStart(selected);
    if (!start)
        return false;
    // Lowest first: with 2 and 3 selected, A B C D becomes A C B D, then A C D B. Highest first
    // would split the pair. The start is at least 1, so p - 1 is a valid index.
    for (int p : sorted(selected))
        if (p >= *start && p < list.size())
            list.swapItemsAt(p - 1, p);
    return true;
}

bool TLMMoveElementsForward(TLMCheckDictionaryList &list, const QList<int> &selected)
{
    const std::optional<int> start = TLMForwardMoveStart(selected, int(list.size()));
    if (!start)
        return false;
    QList<int> s = sorted(selected);
    // Highest first here: with 1 and 2 selected, A B C D becomes A B D C, then A D B C.
    std::reverse(s.begin(), s.end());
    for (int p : s)
        if (p <= *start && p >= 0)
            list.swapItemsAt(p + 1, p);
    return true;
}
