/*
 * Turns the schedules of a TLMScheduleTableList into the cells of a Qt table view. The model keeps
 * no rows of its own: it reads the list through a reference at each call, so redraw() must follow
 * when the list changes. data() finds the schedule by row and the column by its identifier, and
 * takes its wording from text(), which serves display, accessibility and tooltip alike. The
 * document decides whether rows show at all and supplies the category names.
 */
#include "schedules/TLMScheduleTableModel.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/schedules/TLMScheduleTableList.h"
#include "platform/QVDateFormatter.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/tables/ZARNTableColumn.h"

#include <QColor>

namespace {

// fromRgbF() expects each part between 0 and 1, so the values are passed on unscaled.
QColor color(const QVRGBAColor &value)
{
    return QColor::fromRgbF(float(value.red), float(value.green), float(value.blue), float(value.alpha));
}

} // namespace

TLMScheduleTableModel::TLMScheduleTableModel(TLMScheduleTableList &list, QObject *parent)
    : QAbstractTableModel(parent), list(list)
{
}

// A full reset, not row by row signals: attached views drop their selection and current cell, and
// the caller has to restore them.
void TLMScheduleTableModel::redraw()
{
    beginResetModel();
    endResetModel();
}

// A valid parent has no rows because the table is flat. Without a document the rows do show; only
// a document that is not authenticated hides them.
int TLMScheduleTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || (document && !document->authenticated()))
        return 0;
    return int(list.schedules().size());
}

int TLMScheduleTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(TLMScheduleTableList::columnIdentifiers().size());
}

QVariant TLMScheduleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == ZARNTableColumn::identifierRole)
        return TLMScheduleTableList::columnIdentifiers().value(section);
    if (role != Qt::DisplayRole)
        return {};
    // The titles are matched to columnIdentifiers() by position, so both must keep the same order.
    // They are translated once, at the first call.
    static const QStringList titles{tr("Next Date"), tr("Type"),    tr("Description"),
                                    tr("Amount"),    tr("To/From"), tr("Category")};
    return titles.value(section);
}

QVariant TLMScheduleTableModel::text(int row, const QString &identifier) const
{
    const auto schedule = list.rowToSchedule(row);
    if (!schedule)
        return {};
    const TLMAccount *account = schedule->account();
    if (identifier == QLatin1String("date")) {
        // Checked before the date, so a disabled account shows this text even for a schedule that
        // is complete.
        if (account && account->schedulesDisabled())
            return tr("Schedules disabled in this Account");
        const int32_t next = schedule->nextEntryDate();
        // -1 means no entry is left to come and must be caught before the number is turned into a
        // date.
        if (next == -1)
            return tr("Complete");
        return TLMSharedShortDateFormatter()->stringFromDate(QVNSDateAdditions::dateWithDateNumber(next));
    }
    if (identifier == QLatin1String("type")) {
        const TLMAccountEntryType *type = account ? account->typeWithIdee(schedule->type()) : nullptr;
        return type ? type->name() : QString();
    }
    if (identifier == QLatin1String("description"))
        return schedule->description();
    if (identifier == QLatin1String("amount")) {
        if (account && account->currency())
            return account->currency()->formatter()->stringForObjectValue(schedule->amount());
        // Without an account or currency the amount is written plainly with two decimals: -12.5
        // becomes "-12.50".
        return QString::number(schedule->amount(), 'f', 2);
    }
    if (identifier == QLatin1String("toFrom"))
        return schedule->toFrom();
    if (identifier == QLatin1String("category")) {
        // Without a document, or with a category it does not know, the cell stays empty.
        const auto category = document ? document->categoryWithIdee(schedule->category()) : nullptr;
        return category ? category->fullName() : QString();
    }
    return {};
}

QVariant TLMScheduleTableModel::data(const QModelIndex &index, int role) const
{
    const auto schedule = list.rowToSchedule(index.row());
    if (!schedule)
        return {};
    const QString identifier = TLMScheduleTableList::columnIdentifiers().value(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(index.row(), identifier);
    case Qt::TextAlignmentRole:
        return identifier == QLatin1String("amount") ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                     : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
        if (!preferences)
            return {};
        const bool bySign =
            identifier == QLatin1String("amount") && preferences->useColorsForAccountBalancesAndTotals();
        // With colouring by sign, a debit schedule with amount 5 has its amount in the deposits
        // colour and its other cells in the debits colour. An amount of 0 counts as a deposit.
        const bool debit = bySign ? schedule->amount() < 0 : schedule->isDebit();
        return color(debit ? preferences->debitsColor() : preferences->depositsColor());
    }
    case Qt::FontRole: {
        // A transfer leans, as the register draws one.
        QFont font = cellFont;
        font.setItalic(schedule->isLinked());
        return font;
    }
    case Qt::ToolTipRole:
        // A long category is cut in the middle on screen; its whole name is here.
        return identifier == QLatin1String("category") ? text(index.row(), identifier) : QVariant();
    default:
        return {};
    }
}
