// The program's own texts, looked up in its translations under one context, so that a text shared
// by several files is translated once.
#pragma once

#include <QCoreApplication>
#include <QString>

inline QString TLMLocalized(const char *text)
{
    return QCoreApplication::translate("Tallomir", text);
}
