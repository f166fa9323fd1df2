// An invisible error scope for the lifetime of one object: the record writers group the errors of
// one operation in it, and the scope is closed on every way out of the operation.
#pragma once

#include "foundation/diagnostics/QVErrorController.h"

class QVInvisibleErrorScope
{
public:
    QVInvisibleErrorScope()
        : m_scope(QVErrorController::errorControllerForCurrentThread().beginInvisibleErrorScope())
    {
    }
    ~QVInvisibleErrorScope() { QVErrorController::errorControllerForCurrentThread().endErrorScope(m_scope); }
    QVInvisibleErrorScope(const QVInvisibleErrorScope &) = delete;
    QVInvisibleErrorScope &operator=(const QVInvisibleErrorScope &) = delete;

private:
    QVErrorEntryRef m_scope;
};
