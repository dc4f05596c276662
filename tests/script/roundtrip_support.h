// Round trips compared database against database: the dictionary and the
// rows of a user's schema read into one text per part, so a schema that was
// scripted and loaded again can be compared with the one it came from.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "writers_support.h"

namespace writers_test {

// Every box but the DROP ones: a script for an empty schema.
inline void TickAllButDrops(tarlow::OptionBoxes& b) {
  TickAll(b);
  b.SetChecked(tarlow::OptionBox::DropTables, false);
  b.SetChecked(tarlow::OptionBox::DropSeq, false);
}

// Runs one statement; a failure fails the test and names the statement.
inline void Exec(TOracleSession& s, const std::string& sql) {
  TOracleQuery q(&s);
  q.SetSQLText(sql);
  try {
    q.Execute();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\nin: " << sql.substr(0, 300);
  }
}

// A sequence's next value as "NAME=n", or the error it gives as
// "NAME: ORA-nnnnn", with a line break.
inline std::string NextValueOf(TOracleSession& s, const std::string& sequence) {
  TOracleQuery q(&s);
  q.SetSQLText("SELECT " + sequence + ".NEXTVAL FROM DUAL");
  try {
    q.Execute();
    return sequence + "=" + q.FieldAsText(0) + "\n";
  } catch (const std::exception& e) {
    return sequence + ": " + std::string(e.what()).substr(0, 9) + "\n";
  }
}

// Every row of a query as one text: each value as stored (LOBs whole,
// binary values as bytes), nulls marked.
inline std::string Dump(TOracleSession& s, const std::string& sql) {
  TOracleQuery q(&s);
  q.SetExactValues(true);
  q.SetSQLText(sql);
  q.Execute();
  std::string out;
  for (; !q.Eof(); q.Next()) {
    for (int i = 0; i < q.FieldCount(); ++i) {
      if (q.FieldIsNull(i)) {
        out += "<null>";
      } else {
        const int type = q.FieldInternalType(i);
        if (type == 112 || type == 113) out += q.FieldAsLOB(i).ReadAll();
        else if (type == 24) out += q.FieldValue(i).AsString();
        else out += q.FieldAsText(i);
      }
      out += '\x1f';
    }
    out += '\x1e';
  }
  return out;
}

// Dictionary queries a test adds to the common ones: part name -> query.
// Features the common queries do not read (constraint states, identity
// options, partitions, ...) are compared this way.
using ExtraParts = std::map<std::string, std::string>;

// The parts of several groups together.
inline ExtraParts Union(std::initializer_list<ExtraParts> groups) {
  ExtraParts all;
  for (const auto& g : groups) all.insert(g.begin(), g.end());
  return all;
}

// Partitioned tables and indexes, their partitions and keys.  The
// partitions an interval-partitioned table made for its rows are named by
// the server, and made anew by the reloaded rows.
inline ExtraParts PartitioningParts() {
  return {
      {"partitioned tables",
       "SELECT TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT,"
       " PARTITIONING_KEY_COUNT, SUBPARTITIONING_KEY_COUNT, DEF_TABLESPACE_NAME, DEF_PCT_FREE, \"INTERVAL\""
       " FROM USER_PART_TABLES ORDER BY 1"},
      {"partitions",
       "SELECT TABLE_NAME, CASE WHEN \"INTERVAL\" = 'YES' THEN 'system-named' ELSE PARTITION_NAME END,"
       " PARTITION_POSITION, HIGH_VALUE, \"INTERVAL\", COMPOSITE, SUBPARTITION_COUNT, TABLESPACE_NAME, PCT_FREE,"
       " INI_TRANS, INITIAL_EXTENT, NEXT_EXTENT FROM USER_TAB_PARTITIONS ORDER BY 1, 3"},
      {"subpartitions",
       "SELECT TABLE_NAME, PARTITION_NAME, SUBPARTITION_NAME, SUBPARTITION_POSITION, HIGH_VALUE, TABLESPACE_NAME"
       " FROM USER_TAB_SUBPARTITIONS ORDER BY 1, 2, 4"},
      {"subpartition templates",
       "SELECT TABLE_NAME, SUBPARTITION_NAME, SUBPARTITION_POSITION, TABLESPACE_NAME, HIGH_BOUND"
       " FROM USER_SUBPARTITION_TEMPLATES ORDER BY 1, 3"},
      {"partition keys",
       "SELECT NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM USER_PART_KEY_COLUMNS ORDER BY 1, 2, 4"},
      {"subpartition keys",
       "SELECT NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM USER_SUBPART_KEY_COLUMNS ORDER BY 1, 2, 4"},
      {"partitioned indexes",
       "SELECT INDEX_NAME, TABLE_NAME, LOCALITY, ALIGNMENT, PARTITIONING_TYPE, PARTITION_COUNT, \"INTERVAL\" FROM"
       " USER_PART_INDEXES ORDER BY 1"},
      {"index partitions",
       "SELECT INDEX_NAME, CASE WHEN \"INTERVAL\" = 'YES' THEN 'system-named' ELSE PARTITION_NAME END,"
       " PARTITION_POSITION, HIGH_VALUE, \"INTERVAL\", TABLESPACE_NAME FROM USER_IND_PARTITIONS ORDER BY 1, 3"},
  };
}

// Constraints with their states and columns, indexes with their kinds,
// columns and expressions; names Oracle made up compared as such.
inline ExtraParts ConstraintIndexParts() {
  return {
      {"constraint states",
       "SELECT CASE WHEN GENERATED = 'GENERATED NAME' THEN 'system-named' ELSE CONSTRAINT_NAME END, CONSTRAINT_TYPE,"
       " TABLE_NAME, SEARCH_CONDITION, DELETE_RULE, STATUS, VALIDATED, \"DEFERRABLE\", DEFERRED, RELY, GENERATED"
       " FROM USER_CONSTRAINTS ORDER BY 3, 2, 1, 4, 6, 7"},
      {"constraint columns",
       "SELECT CASE WHEN K.GENERATED = 'GENERATED NAME' THEN 'system-named' ELSE K.CONSTRAINT_NAME END, "
       "K.CONSTRAINT_TYPE, K.STATUS, C.TABLE_NAME, C.COLUMN_NAME, C.POSITION FROM USER_CONS_COLUMNS C, "
       "USER_CONSTRAINTS K WHERE C.CONSTRAINT_NAME = K.CONSTRAINT_NAME ORDER BY 4, 2, 1, 3, 5, 6"},
      {"index kinds",
       "SELECT CASE WHEN GENERATED = 'Y' THEN 'system-named' ELSE INDEX_NAME END, TABLE_NAME, INDEX_TYPE, "
       "UNIQUENESS, COMPRESSION, PREFIX_LENGTH, PARTITIONED FROM USER_INDEXES ORDER BY 2, 1, 3, 4"},
      {"index columns",
       "SELECT I.INDEX_NAME, C.COLUMN_POSITION, CASE WHEN C.COLUMN_NAME LIKE 'SYS\\_NC%' ESCAPE '\\' THEN "
       "'hidden' ELSE C.COLUMN_NAME END, C.DESCEND FROM USER_IND_COLUMNS C, USER_INDEXES I WHERE "
       "C.INDEX_NAME = I.INDEX_NAME AND I.GENERATED = 'N' ORDER BY 1, 2"},
      {"index expressions",
       "SELECT INDEX_NAME, COLUMN_POSITION, COLUMN_EXPRESSION FROM USER_IND_EXPRESSIONS ORDER BY 1, 2"},
  };
}

// Views with their restrictions, states, comments and what they use;
// triggers with their states, columns and order.
inline ExtraParts ViewTriggerParts() {
  return {
      {"view constraints",
       "SELECT TABLE_NAME, CONSTRAINT_TYPE, STATUS, CASE WHEN GENERATED = 'USER NAME' THEN CONSTRAINT_NAME ELSE "
       "'system-named' END FROM USER_CONSTRAINTS WHERE CONSTRAINT_TYPE IN ('O', 'V') ORDER BY 1"},
      {"view read only", "SELECT VIEW_NAME, READ_ONLY FROM USER_VIEWS ORDER BY 1"},
      {"view status", "SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'VIEW' ORDER BY 1"},
      {"view comments",
       "SELECT TABLE_NAME, TABLE_TYPE, COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_TYPE = 'VIEW' ORDER BY 1"},
      {"view dependencies",
       "SELECT NAME, REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE TYPE = 'VIEW' ORDER BY 1, 2"},
      {"trigger details",
       "SELECT TRIGGER_NAME, STATUS, BASE_OBJECT_TYPE, TABLE_OWNER, ACTION_TYPE, REFERENCING_NAMES FROM "
       "USER_TRIGGERS ORDER BY 1"},
      {"trigger columns", "SELECT TRIGGER_NAME, COLUMN_NAME, COLUMN_LIST FROM USER_TRIGGER_COLS ORDER BY 1, 2"},
      {"trigger ordering",
       "SELECT TRIGGER_NAME, REFERENCED_TRIGGER_NAME, ORDERING_TYPE FROM USER_TRIGGER_ORDERING ORDER BY 1"},
  };
}

// The dictionary and the rows of the user's schema, one text per part.
inline std::map<std::string, std::string> Snapshot(TOracleSession& s, const ExtraParts& extra = {}) {
  std::map<std::string, std::string> parts = {
      {"columns", Dump(s, "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, "
                          "NULLABLE, DATA_DEFAULT FROM USER_TAB_COLUMNS ORDER BY TABLE_NAME, COLUMN_ID")},
      {"table comments", Dump(s, "SELECT TABLE_NAME, COMMENTS FROM USER_TAB_COMMENTS ORDER BY 1")},
      {"column comments", Dump(s, "SELECT TABLE_NAME, COLUMN_NAME, COMMENTS FROM USER_COL_COMMENTS ORDER BY 1, 2")},
      {"constraints", Dump(s, "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION FROM "
                              "USER_CONSTRAINTS WHERE GENERATED = 'USER NAME' ORDER BY 1")},
      {"views", Dump(s, "SELECT VIEW_NAME, TEXT FROM USER_VIEWS ORDER BY 1")},
      // A trigger's source is its header as it was typed (owner prefixes,
      // layout); the script writes the header anew from the dictionary, so
      // triggers are compared by their USER_TRIGGERS rows instead.
      {"source", Dump(s, "SELECT NAME, TYPE, LINE, TEXT FROM USER_SOURCE WHERE TYPE <> 'TRIGGER' ORDER BY 1, 2, 3")},
      {"triggers", Dump(s, "SELECT TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, WHEN_CLAUSE, "
                           "TRIGGER_BODY, STATUS FROM USER_TRIGGERS ORDER BY 1")},
      // The indexes of keys Oracle named are named anew by the server that
      // loads the script: compared as such.
      {"indexes", Dump(s, "SELECT CASE WHEN GENERATED = 'Y' THEN 'system-named' ELSE INDEX_NAME END, TABLE_NAME, "
                          "UNIQUENESS FROM USER_INDEXES ORDER BY 2, 1, 3")},
  };
  for (const auto& [part, query] : extra) parts[part] = Dump(s, query);
  // An identity's sequence and an index-organized table's overflow segment
  // are named after an object number, which another database gives out
  // differently: compared as "system-named".
  static const std::regex identitySequence(R"(ISEQ\$\$_[0-9]+)");
  static const std::regex overflowSegment(R"(SYS_IOT_OVER_[0-9]+)");
  for (auto& [part, text] : parts) {
    text = std::regex_replace(text, identitySequence, "ISEQ$$$$_n");
    text = std::regex_replace(text, overflowSegment, "SYS_IOT_OVER_n");
  }
  // An overflow segment's rows are its table's rows, read through that table.
  TOracleQuery tables(&s);
  tables.SetSQLText("SELECT TABLE_NAME FROM USER_TABLES WHERE IOT_TYPE IS NULL OR IOT_TYPE <> 'IOT_OVERFLOW' "
                    "ORDER BY 1");
  tables.Execute();
  std::vector<std::string> names;
  for (; !tables.Eof(); tables.Next()) names.push_back(tables.FieldAsText(0));
  // Values of object types are not read by the query layer (the script
  // leaves them out too): a table holding such columns is compared on its
  // other columns.
  std::map<std::string, std::string> scalarColumns;
  std::set<std::string> withObjects;
  TOracleQuery columns(&s);
  columns.SetSQLText("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE_OWNER FROM USER_TAB_COLUMNS WHERE COLUMN_ID IS NOT "
                     "NULL ORDER BY TABLE_NAME, COLUMN_ID");
  columns.Execute();
  for (; !columns.Eof(); columns.Next()) {
    const std::string table = columns.FieldAsText(0);
    if (!columns.FieldIsNull(2)) {
      withObjects.insert(table);
      continue;
    }
    std::string& list = scalarColumns[table];
    list += (list.empty() ? "\"" : ", \"") + columns.FieldAsText(1) + "\"";
  }
  for (const auto& t : names) {
    const std::string selected = withObjects.count(t) ? scalarColumns[t] : "*";
    parts["rows of " + t] = Dump(s, "SELECT " + selected + " FROM \"" + t + "\" ORDER BY 1");
  }
  return parts;
}

// Compares two snapshots part by part: a checksum each, and on a mismatch
// where the two first differ.
inline void ExpectSameSchema(const std::map<std::string, std::string>& a,
                             const std::map<std::string, std::string>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [part, text] : a) {
    auto other = b.find(part);
    ASSERT_NE(other, b.end()) << part;
    if (std::hash<std::string>{}(text) == std::hash<std::string>{}(other->second) && text == other->second) continue;
    size_t at = 0;
    while (at < text.size() && at < other->second.size() && text[at] == other->second[at]) ++at;
    ADD_FAILURE() << part << " differ at byte " << at << " (sizes " << text.size() << " and "
                  << other->second.size() << "):\n  original: " << text.substr(at >= 40 ? at - 40 : 0, 120)
                  << "\n  reloaded: " << other->second.substr(at >= 40 ? at - 40 : 0, 120);
  }
}

// What the script's closing note names but does not write (types, grants,
// materialized views, ...), made by hand where the script is loaded, as its
// reader would: script files run before the script and after it.
struct HandMade {
  std::vector<std::string> before, after;
};

// Scripts the user's schema of TESTDB with the boxes `setup` leaves, keeps
// the script as build/tests/script/roundtrip/<name>.sql, loads it strictly
// into a fresh database AGAIN (between the hand-made files) and compares the
// two.  Returns the script.
template <typename Setup>
std::string ExpectRoundTrip(WritersDb& db, const std::string& name, Setup&& setup, const ExtraParts& extra = {},
                            const HandMade& handMade = {}) {
  const auto original = Snapshot(db.Session(), extra);
  const std::string script = db.Script(setup);
  ExpectShortLines(script);
  const auto out = std::filesystem::path(TARLOW_BUILD_DIR) / "tests" / "script" / "roundtrip";
  std::filesystem::create_directories(out);
  WriteFile((out / (name + ".sql")).string(), script);
  if (!db.CreateDatabase("AGAIN")) {
    ADD_FAILURE() << "cannot create the database AGAIN";
    return script;
  }
  const std::string file = db.Dir() + "/" + name + ".sql";
  WriteFile(file, script);
  std::vector<std::string> files = handMade.before;
  files.push_back(file);
  files.insert(files.end(), handMade.after.begin(), handMade.after.end());
  const std::string failed = db.Run(files, "AGAIN");
  EXPECT_EQ(failed, "") << "the script does not load strictly; it is in " << out;
  if (failed.empty()) ExpectSameSchema(original, Snapshot(db.Session("AGAIN"), extra));
  return script;
}

}  // namespace writers_test
