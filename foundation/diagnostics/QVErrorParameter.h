// Helpers for error out-parameters: a pointer, possibly null, to an error reference (a smart or
// plain pointer, or an optional) that itself may hold no error. The error type only needs the
// member functions a helper calls, so these work with any error class of the program.
#pragma once

#include <QString>

// Clears the referenced error when a pointer is given; answers the pointer.
template <typename ErrorReference> ErrorReference *QVClearError(ErrorReference *error)
{
    if (error)
        *error = ErrorReference{};
    return error;
}

// "" when the pointer is null or holds no error, else the error's description(); for log lines.
template <typename ErrorReference> QString QVErrorDescriptionText(const ErrorReference *error)
{
    if (!error || !*error)
        return QString(QLatin1String(""));
    return (*error)->description();
}

template <typename ErrorReference> QString QVErrorLocalizedDescription(const ErrorReference *error)
{
    if (!error || !*error)
        return QString(QLatin1String(""));
    return (*error)->localizedDescription();
}

template <typename ErrorReference>
QString QVErrorLocalizedDescriptionAndFailureReason(const ErrorReference *error)
{
    if (!error || !*error)
        return QString(QLatin1String(""));
    return (*error)->localizedDescriptionAndFailureReason();
}
