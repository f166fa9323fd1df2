// The cells, edit rules and tool tips of the reminder list.
#include "schedules/TLMScheduleReminderTableModel.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMScheduleReminderDataSource.h"
#include "platform/QVDateFormatter.h"

#include <QColor>

namespace {

// Presents the list held by TLMScheduleReminderDataSource to a Qt view as a flat table, one row
// per entry and one column per Column value. Reads go through data(), which looks up the row's
// entry and hands the wording to text(). Edits go through setData(), which checks flags(), passes
// the value to the list under the column's string identifier and then announces the change. The
// model keeps no copy of the rows, so redraw() is the way to make views read the list again.
// Column numbers, identifiers and header titles are matched by position and must stay in the same
// order.
enum Column {
    commitColumn,
    dateColumn,
    checkColumn,
    toFromColumn,
    descriptionColumn,
    typeColumn,
    accountColumn,
    amountColumn
};

// The two alphas multiply, so a colour stored at 0.5 and drawn with alpha 0.4 ends up at 0.2;
// passing 1 keeps the stored opacity.
QColor color(const QVRGBAColor &value, double alpha)
{
    return QColor::fromRgbF(float(value.red), float(value.green), float(value.blue),
                            float(value.alpha * alpha));
}

} // namespace

// setData() turns a column number into the name the list knows through this order, so amountColumn
// (7) must find "amount" at index 7. columnCount() is also taken from its length.
const QStringList &TLMScheduleReminderTableModel::columnIdentifiers()
{
    static const QStringList identifiers{QStringLiteral("commit"),      QStringLiteral("date"),
                                         QStringLiteral("check"),       QStringLiteral("toFrom"),
                                         QStringLiteral("description"), QStringLiteral("type"),
                                         QStringLiteral("account"),     QStringLiteral("amount")};
    return identifiers;
}

TLMScheduleReminderTableModel::TLMScheduleReminderTableModel(TLMScheduleReminderDataSource &list,
                                                             QObject *parent)
    : QAbstractTableModel(parent), list(list)
{
}

// A full reset makes attached views drop their selection and any open editor, so a caller that
// wants the selection kept has to restore it afterwards.
void TLMScheduleReminderTableModel::redraw()
{
    beginResetModel();
    endResetModel();
}

int TLMScheduleReminderTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(list.entries().size());
}

int TLMScheduleReminderTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant TLMScheduleReminderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QString(),         tr("Date"), tr("Check"),   tr("To/From"),
                                    tr("Description"), tr("Type"), tr("Account"), tr("Amount")};
    // value() gives an empty title for a section out of range instead of asserting.
    return titles.value(section);
}

// Dereferences the entry without a check, so call it only for a row that has one; data() makes
// sure of that first. The account may be null, and the cells that need it then fall back.
QVariant TLMScheduleReminderTableModel::text(const QModelIndex &index) const
{
    const auto entry = list.rowToEntry(index.row());
    const TLMAccount *account = entry->account();
    switch (index.column()) {
    case dateColumn:
        return TLMSharedShortDateFormatter()->stringFromDate(
            QVNSDateAdditions::dateWithDateNumber(entry->date()));
    case checkColumn:
        return entry->isCheck() ? QString::number(entry->checkNumber()) : QString();
    case toFromColumn:
        return entry->toFrom();
    case descriptionColumn:
        return entry->description();
    case typeColumn: {
        // Type names are looked up through the account, so without an account, or with an unknown
        // type, the cell stays blank.
        const TLMAccountEntryType *type = account ? account->typeWithIdee(entry->type()) : nullptr;
        return type ? type->name() : QString();
    }
    case accountColumn:
        return account ? account->name() : QString();
    case amountColumn:
        if (account && account->currency())
            return account->currency()->formatter()->stringForObjectValue(entry->amount());
        // With no currency to format by, the amount is shown with two decimals: 12.5 becomes
        // "12.50".
        return QString::number(entry->amount(), 'f', 2);
    default:
        return {};
    }
}

QVariant TLMScheduleReminderTableModel::data(const QModelIndex &index, int role) const
{
    const auto entry = list.rowToEntry(index.row());
    if (!entry)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(index);
    case Qt::EditRole:
        // The editor starts from the currency's editing string rather than the display text, or
        // from the bare number when there is no currency.
        if (column == amountColumn)
            return entry->account() && entry->account()->currency()
                       ? entry->account()->currency()->formatter()->editingStringForObjectValue(
                             entry->amount())
                       : QVariant(entry->amount());
        return text(index);
    case Qt::CheckStateRole:
        if (column == commitColumn)
            return list.IsEntryCommitted(entry.get()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column == checkColumn || column == amountColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == commitColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
        if (!preferences)
            return {};
        const bool bySign = column == amountColumn && preferences->useColorsForAccountBalancesAndTotals();
        // Colouring by sign looks at the amount itself, so -25 takes the debits colour and zero
        // the deposits colour. Otherwise the entry's own isDebit() decides.
        const bool debit = bySign ? entry->amount() < 0 : entry->isDebit();
        const bool future = entry->date() > QVNSDateAdditions::dateNumber(QVCurrentDate());
        // Occurrences still to come are drawn faded, as the register draws future entries.
        return color(debit ? preferences->debitsColor() : preferences->depositsColor(),
                     bySign && future ? preferences->futureEntriesAlpha() : 1);
    }
    case Qt::FontRole: {
        QFont font;
        font.setItalic(entry->isLinked());
        return font;
    }
    case Qt::ToolTipRole:
        if (column == amountColumn && entry->isSplit())
            return tr("This Scheduled Entry is split so its Amount can only be changed after you commit the "
                      "Entry.");
        if (column == toFromColumn && entry->isLinked())
            return tr("A Scheduled Transfer Entry's To/From can only be changed after you commit the Entry.");
        return {};
    default:
        return {};
    }
}

// Decides per entry what can be edited: check numbers on debits only, amounts unless split,
// To/From unless linked. The tool tips in data() explain the last two refusals, so change them
// together. Date, type and account are read-only.
Qt::ItemFlags TLMScheduleReminderTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto entry = list.rowToEntry(index.row());
    if (!entry)
        return flags;
    switch (index.column()) {
    case commitColumn:
        return flags | Qt::ItemIsUserCheckable;
    case descriptionColumn:
        return flags | Qt::ItemIsEditable;
    case checkColumn:
        return entry->isDebit() ? flags | Qt::ItemIsEditable : flags;
    case amountColumn:
        return entry->isSplit() ? flags : flags | Qt::ItemIsEditable;
    case toFromColumn:
        return entry->isLinked() ? flags : flags | Qt::ItemIsEditable;
    default:
        return flags;
    }
}

bool TLMScheduleReminderTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!list.rowToEntry(index.row()))
        return false;
    if (role == Qt::CheckStateRole && index.column() == commitColumn) {
        // The value passed in is ignored: the callback gets only the row and does the toggling.
        // Nothing is emitted here, so refreshing the row is left to the callback too.
        if (commitToggle)
            commitToggle(index.row());
        return true;
    }
    // Checking flags() again keeps the edit rules in force for callers that don't come through a
    // view's editor.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString identifier = columnIdentifiers().value(index.column());
    if (!list.setObjectValue(value, identifier, index.row())) {
        // Only a refused amount is reported, with the text as entered; other refused values just
        // return false.
        if (identifier == QLatin1String("amount") && amountRefused)
            amountRefused(value.toString());
        return false;
    }
    // The whole row is announced, since one edit can alter how its other cells are drawn. This
    // comes before amountDidChange, so views have been told of the new value when that callback
    // runs.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    if (identifier == QLatin1String("amount") && amountDidChange)
        amountDidChange();
    return true;
}
