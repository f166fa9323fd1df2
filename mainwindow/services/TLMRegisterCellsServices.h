// The register's answers for rows it does not show itself: a window that lists entries as the
// register does (the check chooser) asks it for each cell's value in every role (text, colour,
// font, check state), for a column's title, and for the register's order by a column.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class TLMAccountEntry;
class TLMAccountEntryOutlineViewController;
class TLMAccountsDocument;

class TLMRegisterCells
{
public:
    using Entries = QList<std::shared_ptr<TLMAccountEntry>>;

    // `document` (not owned) names the categories, accounts and addresses the cells show.
    explicit TLMRegisterCells(TLMAccountsDocument *document);
    ~TLMRegisterCells();
    TLMRegisterCells(const TLMRegisterCells &) = delete;
    TLMRegisterCells &operator=(const TLMRegisterCells &) = delete;

    // The rows the answers are for, in this order.
    void setEntries(const Entries &entries);
    const Entries &entries() const;
    // The register's answer for the row's cell in `column` (a register column identifier); an
    // invalid value for a column the register does not have.
    QVariant data(int row, const QString &column, int role) const;
    QString title(const QString &column) const;
    // Puts the rows in the register's order for the column; false, with the rows left, when the
    // register has no order for it.
    bool sortByColumn(const QString &column, bool descending);

private:
    std::unique_ptr<TLMAccountEntryOutlineViewController> controller;
};
