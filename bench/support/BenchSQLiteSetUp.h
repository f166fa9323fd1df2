// SQLite set up as the program sets it up, before any benchmark opens a database: the floors and
// the program's work run alike.
#pragma once

#include "sqlite/QVsqlite3.h"

inline const bool benchSQLiteSetUp = QVsqlite3_configureProcess();
