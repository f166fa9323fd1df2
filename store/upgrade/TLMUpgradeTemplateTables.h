// The tables of the current layout that no upgrade step makes. An older document may lack some of
// them (the tombstones of currencies, the modification records, the synced documents, the account
// preferences); the upgrade makes each one it lacks from the template database's own CREATE TABLE
// text, so that an upgraded document holds every table that new documents have and that the merge
// reads.
#pragma once

class TLMUpgradeConnection;

// Makes every table of the template that the database lacks (names compared without regard to
// letter case); false, with the error added, when the template cannot be read or a table cannot be
// made.
[[nodiscard]] bool TLMMakeMissingTemplateTables(const TLMUpgradeConnection &connection);
