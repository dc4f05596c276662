// Tables that a run does not script as tables: Oracle makes them with
// another object or keeps them for one (a materialized view's container,
// an index-organized table's overflow segment, a nested table column's
// storage, a materialized view log, a dropped table in the recycle bin).
// The object list leaves them out; the writers name them in the script's
// closing note.
#pragma once

#include <map>
#include <string>

#include "oracle/session.h"

namespace tarlow {

// Table name -> why it is not scripted ("a materialized view log", ...).
// Throws what the query of USER_TABLES throws; the dictionary views and
// columns of later servers are read where the server has them.
std::map<std::string, std::string> ReadTablesNotScripted(TOracleSession* session);

}  // namespace tarlow
