/*
 * Gathers the texts offered as completions for the to/from, description and category boxes while a
 * preview entry is edited. Requests go to `lists`, which is constructed on this object, and the
 * completion methods below supply the candidates: shared ones from the preview, and sheet ones
 * from the box values and split lines. setEditEntry selects the entry and keeps a bare pointer to
 * the caller's split lines, which must outlive their use here.
 */
#include "interchange/TLMImportPreviewCompletion.h"

#include "interchange/TLMImportPreview.h"
#include "store/document/TLMAccountsDocument.h"

namespace {

// Indexed by the integer value of TLMCompletionDetail, so the order must follow that enumeration.
const char *const splitLineKeys[] = {"toFrom", "description", "category"};

} // namespace

TLMImportPreviewCompletion::TLMImportPreviewCompletion(TLMImportPreview &preview)
    : preview(preview), lists(*this)
{
}

void TLMImportPreviewCompletion::setEditEntry(const TLMImportEntry *entry, QList<QVariantMap> *splitLineItems)
{
    // Lists made for another entry, or for none, do not serve this one.
    for (const auto detail :
         {TLMCompletionDetail::toFrom, TLMCompletionDetail::description, TLMCompletionDetail::category})
        lists.reset(detail, editEntry ? editSplitLineItems : nullptr);
    // Replaced only after the resets, which are given the previous entry's split lines.
    editEntry = entry;
    editSplitLineItems = splitLineItems;
}

void TLMImportPreviewCompletion::setSheetBoxValue(TLMCompletionDetail detail, const QString &value)
{
    boxValues[size_t(detail)] = value;
}

QStringList TLMImportPreviewCompletion::entrySheetList(TLMCompletionDetail detail,
                                                       const std::optional<QString> &text)
{
    return lists.entrySheetList(detail, text);
}

QStringList TLMImportPreviewCompletion::entrySheetList(TLMCompletionDetail detail,
                                                       const std::optional<QString> &text,
                                                       QVariantMap &splitLineItem)
{
    return lists.entrySheetList(detail, text, splitLineItem);
}

void TLMImportPreviewCompletion::reset(TLMCompletionDetail detail)
{
    // Without an entry no split lines are passed, even if a pointer to some was set.
    lists.reset(detail, editEntry ? editSplitLineItems : nullptr);
}

bool TLMImportPreviewCompletion::completionIsEditing()
{
    // Both are required, as completionSheetCandidates dereferences the split line pointer on the
    // strength of this answer.
    return editEntry && editSplitLineItems;
}

QStringList TLMImportPreviewCompletion::completionSharedCandidates(TLMCompletionDetail detail)
{
    // Answered before the entry is checked, because the category names do not depend on which
    // entry is edited.
    if (detail == TLMCompletionDetail::category)
        return preview.allCategoriesFullNames();
    if (!editEntry)
        return {};
    const bool debit = editEntry->isDebit();
    const std::optional<QStringList> list =
        detail == TLMCompletionDetail::toFrom
            ? (debit ? preview.preferredTos() : preview.preferredFroms())
            : (debit ? preview.preferredDebitDescriptions() : preview.preferredDepositDescriptions());
    // An account style without a preferred list yields no candidates.
    return list.value_or(QStringList());
}

QStringList TLMImportPreviewCompletion::completionSheetCandidates(TLMCompletionDetail detail)
{
    if (!completionIsEditing())
        return {};
    const bool category = detail == TLMCompletionDetail::category;
    QStringList candidates;
    const auto add = [&](const QString &text) {
        if (text.isEmpty())
            return;
        // A category not made yet is offered with each of its parents.
        if (category)
            candidates += TLMAccountsDocument::categoryFullNamesInString(text);
        else
            candidates.append(text);
    };
    // The box's own text comes first, then the split lines in order. Repeated texts are kept, and
    // a line lacking the key gives an empty string, which is skipped.
    add(boxValues[size_t(detail)]);
    const QString key = QLatin1String(splitLineKeys[int(detail)]);
    for (const QVariantMap &line : std::as_const(*editSplitLineItems))
        add(line.value(key).toString());
    return candidates;
}
