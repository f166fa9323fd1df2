// A register controller seen as the window's register outline: the row of an entry is found through
// a remembered place that is checked before it is trusted, and rebuilt when the rows have moved.
#pragma once

#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMRegisterOutline.h"

#include <QHash>

class TLMRegisterControllerOutline : public TLMRegisterOutline
{
public:
    TLMRegisterControllerOutline(TLMAccountEntryOutlineViewController *controller, Kind kind)
        : registerController(controller), registerKind(kind)
    {
    }
    QTreeView *outlineView() const override { return registerController->outlineView(); }
    QModelIndex indexForEntry(const TLMAccountEntry &entry) const override
    {
        const auto &entries = registerController->entries();
        auto place = places.constFind(&entry);
        if (place == places.constEnd() || *place >= entries.size() || entries.at(*place).get() != &entry) {
            places.clear();
            for (int row = 0; row < entries.size(); ++row)
                places.insert(entries.at(row).get(), row);
            place = places.constFind(&entry);
            if (place == places.constEnd())
                return QModelIndex();
        }
        return registerController->index(*place, 0);
    }
    Kind kind() const override { return registerKind; }

private:
    TLMAccountEntryOutlineViewController *registerController;
    Kind registerKind;
    mutable QHash<const TLMAccountEntry *, int> places;
};
