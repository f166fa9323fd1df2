// A document with check addresses and entries that use some of them, opened with its window, for
// the tests of the address windows. Questions are answered by a scripted prompter, errors the
// windows show are collected, and a scripted contacts picker can be installed.
#pragma once

#include "accounts/AccountsWindowFixture.h"
#include "checks/addresses/TLMContactsPickerServices.h"
#include "model/checks/TLMCheckAddress.h"
#include "model/entries/TLMAccountEntry.h"
#include "support/TestModalSteps.h"
#include "support/TestPrompter.h"

#include <QDialog>

// Ann's first address is used by two entries, each of Bob's by one; the others by none.
inline const char *const checkAddressesDocument =
    "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
    "INSERT INTO checkaddresses (creator,number,address,checkTo,modifiedDate) VALUES "
    "(0,30001,'1 Main St' || char(10) || 'Springfield','Ann',0),"
    "(0,30002,'9 Elm St' || char(10) || 'Shelbyville','Ann',0),"
    "(0,30003,'5 Oak Ave','Bob',0),"
    "(0,30004,'7 Pine Rd','Bob',0),"
    "(0,30005,'2 Birch Ln','Payee 10',0),"
    "(0,30006,'3 Cedar Ct','Payee 2',0),"
    "(0,30007,'4 Ash Pl','bob',0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "checkAddressCreator,checkAddressNumber) VALUES "
    "(0,10001,0,20001,20260105,-12.5,1,2147483647,0,30001),"
    "(0,10001,0,20002,20260106,-20,1,2147483647,0,30001),"
    "(0,10001,0,20003,20260107,-30,1,2147483647,0,30003),"
    "(0,10001,0,20004,20260108,-40,1,2147483647,0,30004);";

// A contacts picker that answers what the test scripted.
struct ScriptedContactsPicker : TLMContactsPickerServices
{
    std::optional<TLMPickedContact> answer;
    int runs = 0;
    ScriptedContactsPicker() { TLMSetContactsPicker(this); }
    ~ScriptedContactsPicker() override { TLMSetContactsPicker(nullptr); }
    std::optional<TLMPickedContact> runModal() override
    {
        ++runs;
        return answer;
    }
};

class CheckAddressesFixture : public AccountsWindowFixture
{
protected:
    void openAddresses(const char *extraSql = nullptr)
    {
        QByteArray sql(checkAddressesDocument);
        if (extraSql)
            sql += extraSql;
        ASSERT_NE(open(sql.constData()), nullptr);
    }
    std::shared_ptr<TLMAccountEntry> entry(int32_t number) const
    {
        for (const auto &candidate : account(QStringLiteral("Checking"))->entries())
            if (candidate->idee().number == number)
                return candidate;
        return nullptr;
    }
    QStringList documentAddressTexts() const
    {
        QStringList texts;
        for (const auto &address : document->checkAddresses())
            texts << address->to() + QLatin1Char('/') + address->address();
        return texts;
    }

    TestPrompter prompter;
};

// The modal window up now, when it is `dialog`.
inline bool isUp(QDialog *dialog)
{
    return dialog->isVisible() && QApplication::activeModalWidget() == dialog;
}
