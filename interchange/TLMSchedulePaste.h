// Copied schedules, or one copied register entry, become new schedules of an account, all or
// nothing. The dictionaries are a payload's that passed the whole-payload check
// (TLMEntryPasteboard::schedulePayload). Every pasted schedule gets a new identifier and starts with
// no committed occurrences. Categories are found by identifier within the document they were copied
// from and otherwise by full name, and made when missing; types by identifier within the very
// account they were copied from and otherwise by name and kind, and made in the target when
// missing. A transfer stays one only within its own document, to an account the document still
// holds that is not the target; any other becomes a plain schedule. The schedules, and the types and
// categories the paste makes, are written inside one write guard: a failure leaves the database and
// the objects in memory as they were, and shows the errors on `window`.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class QObject;
class QVUIIDCreatorsController;
class TLMAccount;
class TLMAccountSchedule;
class TLMAccountsDocument;

namespace TLMSchedulePaste {

struct Request
{
    QVariantList schedules;
    // Whether the schedules were copied from this very document, and from the target account.
    bool sameDocument = false;
    bool sameAccount = false;
    // Every new schedule's and type's time.
    double startTime = 0;
};

// Whether a pasted transfer goes to or from the target itself: the paste asks once before it turns
// such transfers into plain schedules.
[[nodiscard]] bool needsTransferQuestion(const QVariantList &schedules, const QVUIID &target,
                                         const QVUIIDCreatorsController &creators);
// The question's texts, the singular ones for one schedule; "OK" pastes, "Cancel" pastes nothing.
QString transferStatement(qsizetype count);
QString transferMessage(qsizetype count, const QString &accountName);
QStringList transferButtons();

// The pasted schedules, in payload order, already in the target's list; nothing when the paste
// failed (everything is undone).
[[nodiscard]] std::optional<QList<std::shared_ptr<TLMAccountSchedule>>>
pasteSchedules(const Request &request, TLMAccountsDocument &document, TLMAccount &target, QObject *window);

} // namespace TLMSchedulePaste
