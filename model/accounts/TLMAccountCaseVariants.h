// The spellings of a payee (to/from) or a description in one account that differ from a string only
// in letter case: in its entries (its own and its folders') and their split lines, in its schedules
// and theirs, and in its two preferred lists of that detail. The entry sheets offer to give all of
// them one spelling; these answer whether there is anything to unify and what would change. Other
// accounts are never looked at. Letter case is compared as QVCaseVariantMatcher does.
#pragma once

#include "model/completion/TLMCompletionLists.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QVCaseVariantMatcher;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountEntrySplitLineItem;
class TLMAccountSchedule;

namespace TLMAccountCaseVariants {

// Whether the detail's values in the account (entries, then schedules, each with its split lines,
// then the two preferred lists) hold `string` spelt in another letter case. Never for the category
// detail, whose names are told apart by case.
bool hasCaseVariantsOfString(TLMAccount &account, TLMCompletionDetail detail, const QString &string);

// The entries and schedules of the account whose own value of the detail, or a split line's, is
// spelt otherwise than the matcher's string, each once, in list order.
struct Records
{
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    QList<std::shared_ptr<TLMAccountSchedule>> schedules;
};
Records recordsWithCaseVariants(TLMAccount &account, TLMCompletionDetail detail,
                                const QVCaseVariantMatcher &matcher);

// The detail's value of an entry or schedule, or of a split line (read in place, not copied), and
// its setter.
const QString &value(const TLMAccountEntry &record, TLMCompletionDetail detail);
void setValue(TLMAccountEntry &record, TLMCompletionDetail detail, const QString &value);
const QString &value(const TLMAccountEntrySplitLineItem &line, TLMCompletionDetail detail);
void setValue(TLMAccountEntrySplitLineItem &line, TLMCompletionDetail detail, const QString &value);

// The account's two preferred lists of the detail: the payees of debits and of deposits, or the
// descriptions of deposits and of debits (`which` 0 or 1), and their setters.
QStringList preferredList(const TLMAccount &account, TLMCompletionDetail detail, int which);
void setPreferredList(TLMAccount &account, TLMCompletionDetail detail, int which, const QStringList &list);

// The list with every item that matches (the string itself included) taken out and the string
// added once at the end; none when no item matched.
std::optional<QStringList> listRespelt(const QStringList &list, const QVCaseVariantMatcher &matcher);

} // namespace TLMAccountCaseVariants
