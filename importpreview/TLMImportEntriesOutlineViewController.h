// The import preview's list of entries: the register's list with an Import check box per entry,
// whose clicks go to the same handler as the cleared and tax-deductible boxes.
#pragma once

#include "register/TLMAccountEntryOutlineViewController.h"

class TLMImportEntriesOutlineViewController : public TLMAccountEntryOutlineViewController
{
    Q_OBJECT
public:
    explicit TLMImportEntriesOutlineViewController(QObject *parent = nullptr);

    // The preview's columns: the Import box first, then what the register shows but the balance
    // and the account, which entries not yet in the account do not have.
    static QList<Column> importLayoutColumns();

protected:
    QVariant entryValue(const TLMAccountEntry &entry, const QString &column, int row,
                        int role) const override;
    bool columnMayHoldCheckBoxes(const QString &column) const override;
};
