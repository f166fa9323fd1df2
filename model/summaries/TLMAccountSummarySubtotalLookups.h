// Finding the subtotal of a name in a summary's subtotal lists, and the node of a category path
// in its category tree, making what is missing. Lists are searched from their last item, where the
// latest names stand, and an item's stored hash is compared before its text.
#pragma once

#include "model/records/TLMAccountsDocumentServices.h"
#include "model/summaries/TLMAccountSummaryData.h"

#include <QString>

// What the last lookup of one computation found, so that a run of entries of one name finds it
// at once. Each computation keeps its own: two computations never share one.
struct TLMSummarySubtotalItemMemo
{
    const TLMSummarySubtotalItemList *list = nullptr;
    QString name;
    qsizetype index = -1;
};

// The item of that name (letter case counts), appended as a new subtotal item when the list has
// none; null for a null list or a null name. A memo, when given, answers a repeated name on the
// same list while its item still stands where it was found.
std::shared_ptr<TLMAccountSummarySubtotalItem>
TLMSummarySubtotalItemNamed(TLMSummarySubtotalItemList *list, const QString &name,
                            TLMSummarySubtotalItemMemo *memo = nullptr);

// The nodes of a path of names joined by ":", from the top level down, made where missing; the
// empty path is one top-level node with the empty name. Empty for a null list.
TLMSummaryCategorySubtotalList TLMSummaryCategorySubtotalsAlongPath(TLMSummaryCategorySubtotalList *list,
                                                                    const QString &path);
// The last of those nodes: the node of the path itself.
std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>
TLMSummaryCategorySubtotalForPath(TLMSummaryCategorySubtotalList *list, const QString &path);

// The last category of the list with that identifier; null when there is none.
std::shared_ptr<TLMAccountEntryCategory>
TLMSummaryCategoryWithIdee(const TLMAccountEntryCategoryList &categories, const QVUIID &idee);
