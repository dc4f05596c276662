// One schema of today's Oracle holding every modern feature at once, loaded
// from its own install scripts, scripted with every box and the data,
// loaded strictly into an empty schema and compared dictionary against
// dictionary and rows against rows.  The features meet one another here:
// an identity key referenced by a disabled foreign key, a virtual column in
// a function-based index of a partitioned table, a view over a table with
// invisible columns carrying an INSTEAD OF trigger, a DEFAULT seq.NEXTVAL
// whose sequence is exhausted, temporary tables beside an index-organized
// table with an overflow segment, an interval-partitioned table whose rows
// made partitions of their own.  What the script only names (a type, a
// materialized view, grants) is made by hand around it, as its reader
// would.  Then the reloaded schema is used: its identities, sequences and
// constraint states must behave as the source's.
#include <gtest/gtest.h>

#include "roundtrip_support.h"

namespace {

namespace fs = std::filesystem;
using writers_test::Dump;
using writers_test::Exec;

const fs::path kScripts = fs::path(TARLOW_SOURCE_DIR) / "tests" / "script" / "modern";

std::string Script(const char* file) { return (kScripts / file).string(); }

// The types come before the tables that use them, the materialized view and
// the grants after the rows: the script names them without writing them.
const writers_test::HandMade kHandMade = {{Script("today_types.sql")}, {Script("today_extras.sql")}};

// Every dictionary column the schema's features live in.
const writers_test::ExtraParts kParts = writers_test::Union({
    writers_test::PartitioningParts(),
    writers_test::ConstraintIndexParts(),
    writers_test::ViewTriggerParts(),
    {
        {"all columns",
         "SELECT TABLE_NAME, CASE WHEN COLUMN_NAME LIKE 'SYS\\_NC%' ESCAPE '\\' THEN 'hidden' ELSE COLUMN_NAME END, "
         "COLUMN_ID, HIDDEN_COLUMN, VIRTUAL_COLUMN, IDENTITY_COLUMN, DEFAULT_ON_NULL, USER_GENERATED, DATA_DEFAULT, "
         "NULLABLE, CHAR_LENGTH, CHAR_USED FROM USER_TAB_COLS ORDER BY TABLE_NAME, INTERNAL_COLUMN_ID"},
        {"identity columns",
         "SELECT TABLE_NAME, COLUMN_NAME, GENERATION_TYPE, SUBSTR(IDENTITY_OPTIONS, INSTR(IDENTITY_OPTIONS, "
         "'INCREMENT BY')) FROM USER_TAB_IDENTITY_COLS ORDER BY 1, 2"},
        {"identity sequences",
         "SELECT i.TABLE_NAME, s.MIN_VALUE, s.MAX_VALUE, s.INCREMENT_BY, s.CYCLE_FLAG, s.CACHE_SIZE "
         "FROM USER_TAB_IDENTITY_COLS i, USER_SEQUENCES s WHERE s.SEQUENCE_NAME = i.SEQUENCE_NAME ORDER BY 1"},
        {"sequences",
         "SELECT SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER "
         "FROM USER_SEQUENCES WHERE SEQUENCE_NAME NOT LIKE 'ISEQ%' ORDER BY 1"},
        {"invisible values", "SELECT VESSEL_ID, INSURER FROM FERRY_VESSELS ORDER BY 1"},
        {"index-organized rows",
         "SELECT TABLE_NAME, INDEX_TYPE, PCT_THRESHOLD, INCLUDE_COLUMN FROM USER_INDEXES WHERE INDEX_TYPE = "
         "'IOT - TOP' ORDER BY 1"},
        {"table kinds",
         "SELECT TABLE_NAME, TEMPORARY, DURATION, PARTITIONED, IOT_TYPE, IOT_NAME, PCT_FREE FROM USER_TABLES "
         "ORDER BY 1"},
        {"object states",
         "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE IN ('VIEW', 'FUNCTION', "
         "'PACKAGE', 'PACKAGE BODY', 'TRIGGER') OR (OBJECT_TYPE = 'SEQUENCE' AND OBJECT_NAME NOT LIKE 'ISEQ%') "
         "ORDER BY 1, 2"},
        {"hand-made objects",
         "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE IN ('TYPE', "
         "'MATERIALIZED VIEW') ORDER BY 1, 2"},
        {"materialized views", "SELECT MVIEW_NAME, CONTAINER_NAME, QUERY FROM USER_MVIEWS ORDER BY 1"},
        {"grants", "SELECT GRANTEE, TABLE_NAME, PRIVILEGE, GRANTABLE FROM USER_TAB_PRIVS_MADE ORDER BY 1, 2, 3"},
        {"object columns",
         "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_OWNER FROM USER_TAB_COLUMNS WHERE DATA_TYPE_OWNER IS "
         "NOT NULL ORDER BY 1, 2"},
    },
});

// A statement's outcome as text: "ok" or its error number.
std::string Outcome(TOracleSession& s, const std::string& sql) {
  TOracleQuery q(&s);
  q.SetSQLText(sql);
  try {
    q.Execute();
    return "ok";
  } catch (const std::exception& e) {
    return std::string(e.what()).substr(0, 9);
  }
}

// What the next uses of the schema hand out and refuse, as one text.
std::string NextUses(TOracleSession& s) {
  std::string out;
  // The season passes have run out, so a vessel that would draw one is
  // refused; without one it takes the next identity.
  out += "vessel drawing a pass: " + Outcome(s, "INSERT INTO FERRY_VESSELS (VESSEL_NAME) VALUES ('Drawing')") + "\n";
  out += "vessel without a pass: " +
         Outcome(s, "INSERT INTO FERRY_VESSELS (VESSEL_NAME, PASS_NO) VALUES ('Passless', NULL)") + "\n";
  out += "vessel with its own key: " +
         Outcome(s, "INSERT INTO FERRY_VESSELS (VESSEL_ID, VESSEL_NAME, PASS_NO) VALUES (7, 'Keyed', NULL)") + "\n";
  out += Dump(s, "SELECT VESSEL_ID, VESSEL_NAME, HOME_PORT, SIZE_CLASS FROM FERRY_VESSELS WHERE VESSEL_NAME IN "
                 "('Drawing', 'Passless', 'Keyed')");
  out += "voyage: " + Outcome(s, "INSERT INTO FERRY_VOYAGES (VOYAGE_ID, SAILED, ORIGIN, DESTINATION) VALUES "
                                 "(NULL, DATE '2025-03-01', 'OSL', 'PIR')") + "\n";
  out += Dump(s, "SELECT REF_NO, ROUTE_LABEL, FARE FROM FERRY_VOYAGES WHERE SAILED = DATE '2025-03-01'");
  for (const char* seq : {"FERRY_REF_SEQ", "FERRY_PASS_SEQ", "FERRY_BERTH_SEQ", "FERRY_COUNTDOWN"})
    out += writers_test::NextValueOf(s, seq);
  // The rules added for new rows only hold for new rows; those switched off
  // let anything in.
  out += "inspection without remarks: " +
         Outcome(s, "INSERT INTO FERRY_INSPECTIONS VALUES (10, 100, 'Berg', 'Y', 60, NULL, 'K. Berg')") + "\n";
  out += "inspection on the old scale: " +
         Outcome(s, "INSERT INTO FERRY_INSPECTIONS VALUES (11, 100, NULL, 'Y', 300, 'x', 'K. Berg')") + "\n";
  out += "unsigned inspection: " +
         Outcome(s, "INSERT INTO FERRY_INSPECTIONS VALUES (12, 100, 'Berg', 'Y', 60, 'x', NULL)") + "\n";
  out += "voyage of a vessel sold on: " +
         Outcome(s, "INSERT INTO FERRY_VOYAGES (VESSEL_ID, SAILED, ORIGIN, DESTINATION) VALUES "
                    "(991, DATE '2025-04-01', 'OSL', 'PIR')") + "\n";
  s.Rollback();
  return out;
}

class ModernToday : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kScripts / "today_create.sql")) GTEST_SKIP() << "no install scripts in " << kScripts;
    if (!db_.SkipReason().empty()) GTEST_SKIP() << db_.SkipReason();
    ASSERT_EQ(db_.Run({Script("today_types.sql"), Script("today_create.sql"), Script("today_populate.sql"),
                       Script("today_extras.sql")}),
              "")
        << "the install scripts do not load";
  }
  writers_test::WritersDb db_{"FERRY", "FERRY"};
};

TEST_F(ModernToday, EveryFeatureTogetherComesBackTheSame) {
  const std::string script =
      writers_test::ExpectRoundTrip(db_, "modern_today", writers_test::TickAllButDrops, kParts, kHandMade);
  if (HasFailure()) return;

  // The rows that break a switched-off or not validated rule are there, and
  // neither the voyage of the vessel sold on nor the boarding at a harbour
  // not on the list was deleted as an orphan.
  EXPECT_EQ(Dump(db_.Session("AGAIN"), "SELECT COUNT(*) FROM FERRY_INSPECTIONS WHERE REMARKS IS NULL OR SCORE > 100"),
            "3\x1f\x1e");
  EXPECT_EQ(Dump(db_.Session("AGAIN"), "SELECT COUNT(*) FROM FERRY_VOYAGES WHERE VESSEL_ID = 990"), "1\x1f\x1e");
  EXPECT_EQ(Dump(db_.Session("AGAIN"), "SELECT COUNT(*) FROM FERRY_BOARDINGS WHERE HARBOUR_CODE = 'TRD'"),
            "1\x1f\x1e");
  // Session rows of temporary tables are never scripted.
  EXPECT_EQ(script.find("INSERT INTO FERRY_SESSION_PICKS"), std::string::npos);

  const std::string before = NextUses(db_.Session("TESTDB"));
  const std::string after = NextUses(db_.Session("AGAIN"));
  EXPECT_EQ(before, after);
  for (const char* expected : {"vessel drawing a pass: ORA-08004", "vessel without a pass: ok",
                               "vessel with its own key: ORA-32795", "FERRY_PASS_SEQ: ORA-08004",
                               "FERRY_COUNTDOWN: ORA-08004", "FERRY_BERTH_SEQ=1\n",
                               "inspection without remarks: ORA-02290",
                               "inspection on the old scale: ok", "unsigned inspection: ORA-02290",
                               "voyage of a vessel sold on: ok"})
    EXPECT_NE(before.find(expected), std::string::npos) << expected << "\n" << before;
  // The voyages' identity caches 20 values: the reloaded one starts where
  // the source's cache ends, past every key the source handed out.
  const std::string newVoyage = "SELECT VOYAGE_ID FROM FERRY_VOYAGES WHERE SAILED = DATE '2025-03-01'";
  const std::string insert = "INSERT INTO FERRY_VOYAGES (SAILED, ORIGIN, DESTINATION) VALUES "
                             "(DATE '2025-03-01', 'OSL', 'PIR')";
  Exec(db_.Session("TESTDB"), insert);
  Exec(db_.Session("AGAIN"), insert);
  EXPECT_EQ(Dump(db_.Session("TESTDB"), newVoyage), "5\x1f\x1e");
  EXPECT_GE(std::stoi(Dump(db_.Session("AGAIN"), newVoyage)), 5);
  EXPECT_EQ(Dump(db_.Session("AGAIN"), "SELECT COUNT(*) FROM FERRY_VOYAGES WHERE VOYAGE_ID = 50"), "1\x1f\x1e");
}

// The foreign key from boardings to voyages and the gate scans' unique key
// are checked when the transaction commits, in the reloaded schema as in
// the source.
TEST_F(ModernToday, DeferredKeysStillWaitForTheCommit) {
  writers_test::ExpectRoundTrip(db_, "modern_today_deferred", writers_test::TickAllButDrops, {}, kHandMade);
  if (HasFailure()) return;
  TOracleSession& again = db_.Session("AGAIN");
  // A boarding may come before its voyage within one transaction.
  EXPECT_EQ(Outcome(again, "INSERT INTO FERRY_BOARDINGS (BOARDING_ID, VOYAGE_ID) VALUES (20, 77)"), "ok");
  EXPECT_EQ(Outcome(again, "INSERT INTO FERRY_VOYAGES (VOYAGE_ID, SAILED, ORIGIN, DESTINATION) VALUES "
                           "(77, DATE '2025-05-01', 'BGO', 'OSL')"),
            "ok");
  // A scan may repeat another until it is corrected.
  EXPECT_EQ(Outcome(again, "INSERT INTO FERRY_GATE_SCANS VALUES (30, TIMESTAMP '2024-03-01 07:00:00.125', 'A1')"),
            "ok");
  EXPECT_EQ(Outcome(again, "UPDATE FERRY_GATE_SCANS SET GATE = 'A2' WHERE SCAN_ID = 30"), "ok");
  EXPECT_NO_THROW(again.Commit());
  // A boarding whose voyage never comes fails at COMMIT, and is undone.
  EXPECT_EQ(Outcome(again, "INSERT INTO FERRY_BOARDINGS (BOARDING_ID, VOYAGE_ID) VALUES (21, 78)"), "ok");
  try {
    again.Commit();
    ADD_FAILURE() << "the commit of an orphan boarding succeeded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-02091"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Dump(again, "SELECT COUNT(*) FROM FERRY_BOARDINGS WHERE BOARDING_ID IN (20, 21)"), "1\x1f\x1e");
}

// What no option box writes is named at the end of the script.
TEST_F(ModernToday, ObjectsNoBoxCoversAreListedAtTheEnd) {
  const std::string script = db_.Script(writers_test::TickAllButDrops);
  const size_t note = script.find("/* Not in this script:");
  ASSERT_NE(note, std::string::npos) << script.substr(script.size() > 2000 ? script.size() - 2000 : 0);
  const std::string closing = script.substr(note);
  for (const char* named : {"TYPE FERRY_DIMS_T", "MATERIALIZED VIEW FERRY_ROUTE_TOTALS",
                            "FERRY_ROUTE_TOTALS: the container table of the materialized view FERRY_ROUTE_TOTALS",
                            "GRANT SELECT ON FERRY_DEPARTURES TO FERRY_REPORTS",
                            "GRANT INSERT ON FERRY_FLEET TO FERRY_OFFICE WITH GRANT OPTION",
                            "the overflow segment of the index-organized table FERRY_HARBOURS"})
    EXPECT_NE(closing.find(named), std::string::npos) << named << "\n" << closing;
  // The certificates' object columns are written with their types, their
  // values named as left out.
  EXPECT_NE(script.find("DOCUMENT XMLTYPE"), std::string::npos);
  EXPECT_NE(script.find("LARGEST_BOX FERRY_DIMS_T"), std::string::npos);
  EXPECT_EQ(script.find("CREATE TABLE FERRY_ROUTE_TOTALS"), std::string::npos);
}

}  // namespace
