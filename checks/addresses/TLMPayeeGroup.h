// A payee group: one payee name with the check addresses printed under it. The address lists
// show one row per group with its addresses below it; an item of such a list is either a group
// or one address of a group.
#pragma once

#include "model/checks/TLMCheckAddress.h"

#include <QList>
#include <QString>

#include <memory>

struct TLMPayeeGroup
{
    QString to;
    TLMCheckAddressList addresses;
};

using TLMPayeeGroupRef = std::shared_ptr<TLMPayeeGroup>;
using TLMPayeeGroups = QList<TLMPayeeGroupRef>;

// A row of the list: the group alone for a group row, the group and its address for an address row.
struct TLMPayeeGroupItem
{
    TLMPayeeGroupRef group;
    std::shared_ptr<TLMCheckAddress> address;

    bool isGroup() const { return group && !address; }
    bool isAddress() const { return bool(address); }
    explicit operator bool() const { return bool(group); }
};
