#pragma once
// The store's layout, one step per schema version, and the check that a
// file holds exactly what these steps make: a table, column, index, trigger
// or view they never made refuses the file before anything is written.
#include <vector>

namespace SQLite {
class Database;
}

namespace dp {

// The newest version the steps make.
int NewestSchemaVersion();

// Runs the steps after `fromVersion` up to `toVersion` on the open
// transaction of `db`, and sets its user_version.
void ApplySchemaSteps(SQLite::Database& db, int fromVersion, int toVersion);

// Whether the schema of `db` is exactly what the steps up to `version` make
// (an empty database for version 0), compared with a database built in
// memory by the same steps.
bool HasOwnLayout(SQLite::Database& db, int version);

}  // namespace dp
