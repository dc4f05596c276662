// Kinds of tables and objects the table writers treat apart: temporary and
// partitioned tables, tables that are not scripted as tables (Oracle makes
// them with another object, or they are in the recycle bin), object-type
// columns, and the closing note naming what no option box covers.
#include <exception>
#include <set>

#include "script/dictionary_rows.h"
#include "script/schema_writers.h"
#include "script/script_writer.h"
#include "script/sql_names.h"
#include "script/tables_not_scripted.h"
#include "script/writer_text.h"

namespace tarlow {

using namespace writer_text;

void SchemaWriters::BeginRun(ScriptContext&) {
  kinds_.clear();
  kindsLoaded_ = false;
  rowsLeftOut_.clear();
  rowsWritten_.clear();
}

void SchemaWriters::LoadTableKinds(ScriptContext& ctx) {
  kindsLoaded_ = true;
  kinds_.clear();
  TOracleSession* session = Q.Session();
  try {
    for (const auto& r : ReadDictionaryRows(session,
                                            "SELECT TABLE_NAME, TEMPORARY, DURATION, PARTITIONED, IOT_TYPE, IOT_NAME"
                                            " FROM SYS.USER_TABLES")) {
      TableKind& k = kinds_[r[0]];
      k.Temporary = r[1] == "Y";
      k.Duration = r[2];
      k.Partitioned = r[3] == "YES";
      if (r[4] == "IOT_OVERFLOW") kinds_[r[5]].Overflow = r[0];
    }
    for (const auto& [table, why] : ReadTablesNotScripted(session)) kinds_[table].NotScripted = why;
  } catch (const std::exception& e) {
    ctx.LeftOut("table kinds (temporary, partitioned, not scripted as tables)", "", e.what());
    return;
  }
  try {
    // Built-in types have no owner; object types, references and
    // collections do.
    for (const auto& r : ReadDictionaryRows(session,
                                            "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM SYS.USER_TAB_COLUMNS"
                                            " WHERE DATA_TYPE_OWNER IS NOT NULL ORDER BY TABLE_NAME, COLUMN_ID"))
      kinds_[r[0]].ObjectColumns.push_back({r[1], r[2]});
    for (const auto& r : ReadDictionaryRows(session,
                                            "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM SYS.USER_TAB_COLUMNS"
                                            " WHERE DATA_TYPE IN ('CLOB', 'NCLOB', 'BLOB', 'BFILE')"
                                            " ORDER BY TABLE_NAME, COLUMN_ID"))
      kinds_[r[0]].LobColumns.push_back({r[1], r[2]});
  } catch (const std::exception& e) {
    ctx.LeftOut("the types of columns", "", e.what());
  }
}

const SchemaWriters::TableKind& SchemaWriters::TableKindOf(ScriptContext& ctx, const std::string& table) {
  if (!kindsLoaded_) LoadTableKinds(ctx);
  static const TableKind plain;
  auto it = kinds_.find(table);
  return it == kinds_.end() ? plain : it->second;
}

std::string SchemaWriters::NotScriptedReason(ScriptContext& ctx, const std::string& table) {
  return TableKindOf(ctx, table).NotScripted;
}

std::string SchemaWriters::ClosingNoteScript(ScriptContext& ctx, const std::vector<std::string>& notScripted) {
  // Every such table of the schema: the object list does not show them, so
  // no run ticks them.
  if (!kindsLoaded_) LoadTableKinds(ctx);
  std::set<std::string> tables(notScripted.begin(), notScripted.end());
  for (const auto& [table, kind] : kinds_)
    if (!kind.NotScripted.empty()) tables.insert(table + ": " + kind.NotScripted);
  std::vector<std::string> lines;
  if (!tables.empty()) {
    lines.push_back("Tables not scripted as tables:");
    for (const auto& t : tables) lines.push_back("  " + t);
  }
  std::vector<std::string> objects;
  try {
    for (const auto& r : ReadDictionaryRows(
             Q.Session(),
             "SELECT OBJECT_TYPE, OBJECT_NAME FROM SYS.USER_OBJECTS WHERE OBJECT_TYPE IN ('TYPE', 'SYNONYM',"
             " 'MATERIALIZED VIEW', 'DATABASE LINK', 'JOB', 'PROGRAM', 'SCHEDULE', 'DIMENSION', 'LIBRARY',"
             " 'JAVA SOURCE', 'QUEUE', 'INDEXTYPE', 'OPERATOR') ORDER BY OBJECT_TYPE, OBJECT_NAME"))
      objects.push_back("  " + r[0] + " " + r[1]);
    for (const auto& r : ReadDictionaryRows(Q.Session(),
                                            "SELECT TABLE_NAME, GRANTEE, PRIVILEGE, GRANTABLE FROM"
                                            " SYS.USER_TAB_PRIVS_MADE ORDER BY TABLE_NAME, GRANTEE, PRIVILEGE"))
      objects.push_back("  GRANT " + r[2] + " ON " + r[0] + " TO " + r[1] + (r[3] == "YES" ? " WITH GRANT OPTION" : ""));
  } catch (const std::exception& e) {
    ctx.LeftOut("the list of objects no option covers", "", e.what());
  }
  if (!objects.empty()) {
    lines.push_back("Objects of kinds no option covers (not scripted):");
    lines.insert(lines.end(), objects.begin(), objects.end());
  }
  if (lines.empty()) return {};
  std::string s = "/* Not in this script:";
  for (const auto& l : lines) s += std::string(CRLF) + "   " + CommentText(l);
  return s + CRLF + "*/";
}

}  // namespace tarlow
