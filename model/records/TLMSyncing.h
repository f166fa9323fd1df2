// What every record that the database merge matches between two documents answers: its
// identifier and the time of its last stored change.
#pragma once

#include "foundation/identifiers/QVUIID.h"

class TLMSyncing
{
public:
    virtual ~TLMSyncing() = default;
    virtual QVUIID idee() const = 0;
    virtual void setIdee(const QVUIID &idee) = 0;
    virtual double modifiedDate() const = 0;
    virtual void setModifiedDate(double date) = 0;
};
