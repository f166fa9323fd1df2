// A saved account summary (a report definition) of an account. Only what the account itself needs
// of it is here so far: the name it is listed by, its identifier and the time of its last change.
// The options, rows and computation of a summary grow around these members.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/TLMSyncing.h"

#include <QString>

class TLMAccountSummary : public TLMSyncing
{
public:
    TLMAccountSummary();

    QString name() const { return m_name; }
    // A null text stores the empty text.
    void setName(const QString &name);
    QVUIID idee() const override { return m_idee; }
    void setIdee(const QVUIID &idee) override { m_idee = idee; }
    double modifiedDate() const override { return m_modifiedDate; }
    void setModifiedDate(double date) override { m_modifiedDate = date; }

private:
    QString m_name = QStringLiteral("");
    QVUIID m_idee;
    double m_modifiedDate = 0;
};
