// Row callback for QVsqlite3_exec that collects two integer columns and a real one.
#pragma once

#include <QList>

// Context: the three lists, kept parallel; columns 0 and 1 of each row go to the integer lists and
// column 2 to the real one.
struct TLMSQLiteIntIntDoubleLists
{
    QList<qint64> first;
    QList<qint64> second;
    QList<double> third;
};

// Answers 0 (go on). A NULL value is collected as 0. Column 2 is read as C's atof reads it in the C
// locale, whatever locale the program runs in, since SQLite writes reals with a decimal point.
int TLMSQLiteExecCollectIntIntDouble(void *context, int columnCount, char **values, char **names);
