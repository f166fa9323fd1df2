/*
 * Holds the three menus shared by the export panels and translates between their items and the
 * values the exports use: account numbers or special choices, date patterns and encodings. Each
 * item carries its value as user data, so reading takes the current item's data and setting
 * searches for it. awakeFromNib must come first, as the other methods use the menus unchecked, and
 * the accounts must be filled in before one is selected.
 */
#include "mainwindow/export/TLMExportAccessoryView.h"

#include "interchange/export/TLMExportAccountNumbers.h"
#include "interchange/export/TLMExportDates.h"
#include "model/accounts/TLMAccount.h"

#include <QComboBox>
#include <QStandardItemModel>

TLMExportAccessoryView::TLMExportAccessoryView(QWidget *parent) : QWidget(parent) {}

void TLMExportAccessoryView::awakeFromNib(QComboBox *encoding, QComboBox *exportAccounts,
                                          QComboBox *exportDateFormat)
{
    encodingButton = encoding;
    exportAccountsButton = exportAccounts;
    exportDateFormatButton = exportDateFormat;
    for (const TLMExportDates::Format &format : TLMExportDates::exportDateFormats())
        exportDateFormatButton->addItem(format.pattern, format.code);
    populateEncodingMenu();
}

void TLMExportAccessoryView::populateExportAccountsButton(const QList<std::shared_ptr<TLMAccount>> &list)
{
    accounts.clear();
    // The list is held weakly, so this shared view does not keep accounts alive between exports;
    // exportedAccount locks them again when asked.
    for (const auto &account : list)
        accounts.append(account);
    QComboBox *box = exportAccountsButton;
    box->clear();
    box->addItem(tr("Current Search Results"), qint64(currentSearchResultsChoice));
    box->insertSeparator(box->count());
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    for (const auto &account : list) {
        if (!account)
            continue;
        const bool locked = !account->authenticated();
        box->addItem(locked ? QStringLiteral("%1 (%2)").arg(account->name(), tr("Locked")) : account->name(),
                     TLMExportAccountNumbers::numberOfAccount(*account));
        // A locked account stays visible but cannot be picked by the user. The item just added is
        // the last one, hence count minus one.
        if (locked && model)
            model->item(box->count() - 1)->setEnabled(false);
    }
    box->insertSeparator(box->count());
    box->addItem(tr("All Accounts"), qint64(allAccountsChoice));
}

qint64 TLMExportAccessoryView::exportAccount() const
{
    return exportAccountsButton->currentData().toLongLong();
}

std::shared_ptr<TLMAccount> TLMExportAccessoryView::exportedAccount() const
{
    const qint64 choice = exportAccount();
    // Account numbers are positive. The special choices are negative, and an item without data,
    // such as a separator, reads as 0, so none of them reaches the lookup.
    if (choice <= 0)
        return nullptr;
    QList<std::shared_ptr<TLMAccount>> listed;
    for (const auto &account : accounts)
        if (auto alive = account.lock())
            listed.append(alive);
    return TLMExportAccountNumbers::accountWithNumber(choice, listed);
}

void TLMExportAccessoryView::setExportAccount(qint64 choice)
{
    QComboBox *box = exportAccountsButton;
    int index = -1;
    // Other values, such as 0 or the current-account choice, are not searched for and leave the
    // selection alone.
    if (choice == allAccountsChoice || choice == currentSearchResultsChoice || choice > 0)
        index = box->findData(choice);
    if (index >= 0)
        box->setCurrentIndex(index);
    // With nothing selected, the first item, the current search results, is taken.
    if (box->currentIndex() < 0 && box->count() > 0)
        box->setCurrentIndex(0);
}

void TLMExportAccessoryView::setExportedAccount(const TLMAccount &account)
{
    setExportAccount(TLMExportAccountNumbers::numberOfAccount(account));
}

QString TLMExportAccessoryView::exportDateFormat() const
{
    return TLMExportDates::patternOfCode(exportDateFormatButton->currentData().toInt());
}

void TLMExportAccessoryView::setExportDateFormat(const QString &pattern)
{
    const int code = TLMExportDates::codeOfPattern(pattern);
    // An unknown pattern keeps the date format already selected.
    if (code < 0)
        return;
    if (const int index = exportDateFormatButton->findData(code); index >= 0)
        exportDateFormatButton->setCurrentIndex(index);
}

QVStringEncodingNumber TLMExportAccessoryView::encoding() const
{
    return encodingButton->currentData().value<quint64>();
}

void TLMExportAccessoryView::setEncoding(QVStringEncodingNumber encoding)
{
    // The number is wrapped as quint64, the type the items were stored with, so the search
    // compares like with like. An encoding not in the menu changes nothing.
    if (const int index = encodingButton->findData(QVariant::fromValue<quint64>(encoding)); index >= 0)
        encodingButton->setCurrentIndex(index);
}

void TLMExportAccessoryView::populateEncodingMenu()
{
    encodingButton->clear();
    for (const QVStringEncodingItem &item :
         QVStringEncoding::populateEncodingMenu(TLMAccount::defaultCStringEncoding)) {
        if (item.name.isEmpty())
            encodingButton->insertSeparator(encodingButton->count());
        else
            encodingButton->addItem(item.name, QVariant::fromValue<quint64>(item.encoding));
    }
    setEncoding(TLMAccount::defaultCStringEncoding);
}
