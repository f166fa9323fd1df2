// An account with debits to print, a payee with a remembered address and an existing check 101,
// loaded as the program opens it, with "now" fixed at 1 June 2024.
#pragma once

#include "store/TestLoadedDocument.h"

#include "model/checks/TLMCheckChooserEntry.h"
#include "support/TestShownErrors.h"
#include "support/TestTableDump.h"

#include <QStringList>

// Checking (10001):
//   20001 Grocer, -10, 25 May, printed before as check 90 (debit, check, printed);
//   20002 Power Co, -20, 20 May; 20003 Water Co, -30, 10 May;
//   20004 Landlord, -40, 1 March (three months back);
//   20005 Old, -5, 1 January, check 101.
// Grocer's address 30001 is remembered for Grocer.
inline constexpr const char *kCheckChooserAccounts =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "checkNumber,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240525,-10,32785,'Grocer',90,2147483647,5),"
    "(0,10001,0,20002,20240520,-20,1,'Power Co',-1,2147483647,5),"
    "(0,10001,0,20003,20240510,-30,1,'Water Co',-1,2147483647,5),"
    "(0,10001,0,20004,20240301,-40,1,'Landlord',-1,2147483647,5),"
    "(0,10001,0,20005,20240101,-5,17,'Old',101,2147483647,5);"
    "INSERT INTO checkaddresses VALUES (0,30001,'1 Market St','Grocer',5);"
    "INSERT INTO checktos VALUES ('Grocer',0,30001,5);";

class CheckChooserFixture : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kCheckChooserAccounts);
        TestCountShownErrors(shownErrors);
    }
    void TearDown() override
    {
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }
    // The account's debits in date order, as the command hands them over.
    TLMAccountEntryList debits(std::initializer_list<int32_t> numbers)
    {
        TLMAccountEntryList listed;
        for (int32_t number : numbers)
            listed.append(entry(number));
        std::sort(listed.begin(), listed.end(),
                  [](const auto &a, const auto &b) { return a->dateIsGreaterThan(*b) < 0; });
        return listed;
    }
    QStringList dump(std::initializer_list<const char *> tables)
    {
        QStringList dumped;
        for (const char *table : tables)
            dumped << TestTableDump(db(), table);
        return dumped;
    }
    template <typename Rows> static QStringList payees(const Rows &rows)
    {
        QStringList names;
        for (const auto &row : rows)
            names << row->toFrom();
        return names;
    }
    int shownErrors = 0;
};
