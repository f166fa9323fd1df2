/*
 * Restricts a SQLite connection and confirms that both settings took effect.
 */
#include "store/TLMUntrustedDatabase.h"

#include <sqlite3.h>

bool TLMDistrustDatabase(sqlite3 *database)
{
    if (!database)
        return false;
    // Each starts at the unwanted value, so a setting SQLite does not report back fails the final
    // check.
    int defensive = 0;
    int trustedSchema = 1;
    if (sqlite3_db_config(database, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK)
        return false;
    if (sqlite3_db_config(database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trustedSchema) != SQLITE_OK)
        return false;
    return defensive == 1 && trustedSchema == 0;
}
