#include "script/tables_not_scripted.h"

#include <exception>

#include "script/dictionary_rows.h"

namespace tarlow {

std::map<std::string, std::string> ReadTablesNotScripted(TOracleSession* session) {
  std::map<std::string, std::string> out;
  for (const auto& r : ReadDictionaryRows(session, "SELECT TABLE_NAME, IOT_TYPE, IOT_NAME, NESTED FROM SYS.USER_TABLES")) {
    if (r[1] == "IOT_OVERFLOW") out[r[0]] = "the overflow segment of the index-organized table " + r[2];
    else if (r[3] == "YES") out[r[0]] = "the storage table of a nested table column";
    else if (r[0].rfind("BIN$", 0) == 0) out[r[0]] = "a dropped table in the recycle bin";
    else if (r[0].rfind("MLOG$_", 0) == 0) out[r[0]] = "a materialized view log";
    else if (r[0].rfind("RUPD$_", 0) == 0) out[r[0]] = "the updatable materialized view log of a table";
  }
  // Servers before these columns and views have none of these tables.
  try {
    for (const auto& r : ReadDictionaryRows(session, "SELECT TABLE_NAME FROM SYS.USER_TABLES WHERE DROPPED = 'YES'"))
      out[r[0]] = "a dropped table in the recycle bin";
  } catch (const std::exception&) {
  }
  try {
    for (const auto& r : ReadDictionaryRows(session, "SELECT MVIEW_NAME, CONTAINER_NAME FROM SYS.USER_MVIEWS"))
      out[r[1].empty() ? r[0] : r[1]] = "the container table of the materialized view " + r[0];
  } catch (const std::exception&) {
  }
  return out;
}

}  // namespace tarlow
