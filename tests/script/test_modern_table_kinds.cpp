// Kinds of tables of today's schemas scripted and loaded again: temporary
// tables, partitioned tables and indexes (range, list, hash, interval and
// composite) compared dictionary against dictionary and rows against rows;
// tables Oracle makes with other objects named in the closing note instead
// of being scripted; object-type columns written with their type while
// their values are left out, without ending the run.
#include <gtest/gtest.h>

#include "roundtrip_support.h"

namespace {

using writers_test::ExtraParts;

const char* kSchema = R"SQL(
CREATE GLOBAL TEMPORARY TABLE gtt_tx (id NUMBER, note VARCHAR2(20)) ON COMMIT DELETE ROWS;
CREATE GLOBAL TEMPORARY TABLE gtt_session (id NUMBER CONSTRAINT gtt_session_pk PRIMARY KEY) ON COMMIT PRESERVE ROWS;
INSERT INTO gtt_session VALUES (1);
CREATE TABLE sales (id NUMBER CONSTRAINT sales_pk PRIMARY KEY, sold DATE NOT NULL, amount NUMBER(10,2))
  TABLESPACE users PCTFREE 20
  PARTITION BY RANGE (sold)
  (PARTITION p2020 VALUES LESS THAN (TO_DATE('2021-01-01', 'YYYY-MM-DD')) TABLESPACE hist,
   PARTITION p2021 VALUES LESS THAN (TO_DATE('2022-01-01', 'YYYY-MM-DD')) STORAGE (INITIAL 1M NEXT 2M),
   PARTITION pmax VALUES LESS THAN (MAXVALUE));
INSERT INTO sales VALUES (1, TO_DATE('2020-03-01', 'YYYY-MM-DD'), 10.5);
INSERT INTO sales VALUES (2, TO_DATE('2021-07-14', 'YYYY-MM-DD'), 20);
INSERT INTO sales VALUES (3, TO_DATE('2030-01-01', 'YYYY-MM-DD'), 30);
CREATE INDEX sales_sold ON sales (sold) LOCAL;
CREATE INDEX sales_amount ON sales (amount) GLOBAL PARTITION BY RANGE (amount)
  (PARTITION small VALUES LESS THAN (100), PARTITION big VALUES LESS THAN (MAXVALUE));
CREATE TABLE customers (id NUMBER, country VARCHAR2(2))
  PARTITION BY LIST (country)
  (PARTITION europe VALUES ('DE', 'FR'), PARTITION none VALUES (NULL), PARTITION others VALUES (DEFAULT));
INSERT INTO customers VALUES (1, 'DE');
INSERT INTO customers VALUES (2, NULL);
INSERT INTO customers VALUES (3, 'JP');
CREATE TABLE events (id NUMBER) PARTITION BY HASH (id) PARTITIONS 4;
INSERT INTO events VALUES (1);
INSERT INTO events VALUES (2);
CREATE TABLE readings (taken DATE, v NUMBER)
  PARTITION BY RANGE (taken) INTERVAL (NUMTOYMINTERVAL(1, 'MONTH'))
  (PARTITION before2020 VALUES LESS THAN (TO_DATE('2020-01-01', 'YYYY-MM-DD')));
INSERT INTO readings VALUES (TO_DATE('2019-05-05', 'YYYY-MM-DD'), 1);
CREATE TABLE orders (id NUMBER, region VARCHAR2(1))
  PARTITION BY RANGE (id) SUBPARTITION BY LIST (region)
  SUBPARTITION TEMPLATE (SUBPARTITION n VALUES ('N'), SUBPARTITION s VALUES ('S'))
  (PARTITION o1 VALUES LESS THAN (1000),
   PARTITION o2 VALUES LESS THAN (2000) (SUBPARTITION o2_all VALUES ('N', 'S') TABLESPACE hist));
INSERT INTO orders VALUES (5, 'N');
INSERT INTO orders VALUES (1500, 'S');
CREATE TABLE logs (id NUMBER, k NUMBER)
  PARTITION BY RANGE (id) SUBPARTITION BY HASH (k) SUBPARTITIONS 2
  (PARTITION l1 VALUES LESS THAN (100), PARTITION l2 VALUES LESS THAN (200));
INSERT INTO logs VALUES (150, 7);
)SQL";

ExtraParts TableKindParts() {
  return writers_test::Union(
      {writers_test::PartitioningParts(),
       {{"table kinds", "SELECT TABLE_NAME, TEMPORARY, DURATION, PARTITIONED, IOT_TYPE FROM USER_TABLES ORDER BY 1"}}});
}

TEST(ModernTableKinds, TemporaryAndPartitionedTablesRoundTrip) {
  writers_test::WritersDb db;
  REQUIRE_WRITERS_DB(db);
  ASSERT_EQ(db.RunText(kSchema), "");
  const std::string script = writers_test::ExpectRoundTrip(db, "modern_table_kinds", writers_test::TickAllButDrops,
                                                           TableKindParts());
  EXPECT_NE(script.find("CREATE GLOBAL TEMPORARY TABLE GTT_SESSION"), std::string::npos);
  EXPECT_NE(script.find("ON COMMIT PRESERVE ROWS"), std::string::npos);
  EXPECT_NE(script.find("ON COMMIT DELETE ROWS"), std::string::npos);
  // A temporary table's rows belong to sessions: none are scripted.
  EXPECT_EQ(script.find("INSERT INTO GTT_"), std::string::npos);
  EXPECT_NE(script.find("PARTITION BY RANGE (SOLD)"), std::string::npos);
  EXPECT_NE(script.find("INTERVAL (NUMTOYMINTERVAL(1, 'MONTH'))"), std::string::npos);
  EXPECT_NE(script.find("\r\nLOCAL\r\n"), std::string::npos);
}

TEST(ModernTableKinds, RowsOutsideEveryPartitionAreRefused) {
  writers_test::WritersDb db;
  REQUIRE_WRITERS_DB(db);
  ASSERT_EQ(db.RunText(kSchema), "");
  const std::string err = db.RunText("INSERT INTO orders VALUES (5000, 'N');");
  EXPECT_NE(err.find("ORA-14400"), std::string::npos) << err;
}

TEST(ModernTableKinds, TablesMadeWithOtherObjectsAreNamedNotScripted) {
  writers_test::WritersDb db;
  REQUIRE_WRITERS_DB(db);
  ASSERT_EQ(db.RunText("CREATE TABLE base (id NUMBER PRIMARY KEY, v NUMBER);\n"
                       "INSERT INTO base VALUES (1, 2);\n"
                       "CREATE MATERIALIZED VIEW base_mv AS SELECT id, v FROM base;\n"
                       "CREATE MATERIALIZED VIEW LOG ON base;\n"
                       "CREATE TABLE \"BIN$a1b2c3d4e5f6g7h8i9j0k==$0\" (id NUMBER);\n"
                       "CREATE TABLE iot (id NUMBER PRIMARY KEY, note VARCHAR2(100)) ORGANIZATION INDEX\n"
                       "  OVERFLOW TABLESPACE users PCTFREE 30;\n"
                       "INSERT INTO iot VALUES (1, 'kept');\n"
                       "CREATE TYPE point_t AS OBJECT (x NUMBER, y NUMBER);\n"
                       "/\n"
                       "GRANT SELECT ON base TO reporter;\n"),
            "");
  const std::string script = db.Script(writers_test::TickAllButDrops);
  for (const char* absent : {"CREATE TABLE BASE_MV", "CREATE TABLE MLOG$_BASE", "CREATE TABLE \"BIN$",
                             "CREATE TABLE SYS_IOT_OVER", "INSERT INTO SYS_IOT_OVER", "INSERT INTO BASE_MV"})
    EXPECT_EQ(script.find(absent), std::string::npos) << absent;
  const size_t note = script.find("/* Not in this script:");
  ASSERT_NE(note, std::string::npos) << script;
  const std::string closing = script.substr(note);
  for (const char* named : {"BASE_MV: the container table of the materialized view BASE_MV",
                            "MLOG$_BASE: a materialized view log", "BIN$a1b2c3d4e5f6g7h8i9j0k==$0: a dropped table",
                            "the overflow segment of the index-organized table IOT", "MATERIALIZED VIEW BASE_MV",
                            "TYPE POINT_T", "GRANT SELECT ON BASE TO REPORTER"})
    EXPECT_NE(closing.find(named), std::string::npos) << named << "\n" << closing;
  // The index-organized table keeps its overflow segment.
  EXPECT_NE(script.find("ORGANIZATION INDEX"), std::string::npos);
  ASSERT_TRUE(db.CreateDatabase("AGAIN"));
  const std::string file = db.Dir() + "/kinds.sql";
  writers_test::WriteFile(file, script);
  EXPECT_EQ(db.Run({file}, "AGAIN"), "");
  TOracleQuery q(&db.Session("AGAIN"));
  q.SetSQLText("SELECT IOT_NAME, PCT_FREE FROM USER_TABLES WHERE IOT_TYPE = 'IOT_OVERFLOW'");
  q.Execute();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldAsText(0), "IOT");
  EXPECT_EQ(q.FieldAsText(1), "30");
}

// The partitions an interval-partitioned table made for its rows are not
// written: the reloaded rows make them again, for the table and for its
// local index, compared as system-named.
TEST(ModernTableKinds, IntervalPartitionsComeBackWithTheirRows) {
  writers_test::WritersDb db;
  REQUIRE_WRITERS_DB(db);
  ASSERT_EQ(db.RunText("CREATE TABLE meter (taken DATE NOT NULL, v NUMBER) PARTITION BY RANGE (taken)"
                       " INTERVAL (NUMTOYMINTERVAL(1, 'MONTH'))"
                       " (PARTITION before2024 VALUES LESS THAN (TO_DATE('2024-01-01', 'YYYY-MM-DD')));\n"
                       "CREATE INDEX meter_v ON meter (v) LOCAL;\n"
                       "INSERT INTO meter VALUES (TO_DATE('2023-06-01', 'YYYY-MM-DD'), 1);\n"
                       "INSERT INTO meter VALUES (TO_DATE('2024-07-04', 'YYYY-MM-DD'), 2);\n"
                       "INSERT INTO meter VALUES (TO_DATE('2024-02-10', 'YYYY-MM-DD'), 3);\n"),
            "");
  const std::string script = writers_test::ExpectRoundTrip(
      db, "modern_interval_rows", writers_test::TickAllButDrops,
      writers_test::PartitioningParts());
  EXPECT_EQ(script.find("SYS_P"), std::string::npos) << script;
}

// An index-organized table's row divides where it did: the threshold and
// the last column its key index holds come back with it.
TEST(ModernTableKinds, IndexOrganizedRowsDivideWhereTheyDid) {
  writers_test::WritersDb db;
  REQUIRE_WRITERS_DB(db);
  ASSERT_EQ(db.RunText("CREATE TABLE split (id NUMBER, code VARCHAR2(5), note VARCHAR2(200),"
                       " CONSTRAINT split_pk PRIMARY KEY (id)) ORGANIZATION INDEX PCTTHRESHOLD 20 INCLUDING code"
                       " OVERFLOW PCTFREE 30;\n"
                       "INSERT INTO split VALUES (1, 'a', 'kept');\n"
                       "CREATE TABLE whole (id NUMBER PRIMARY KEY, note VARCHAR2(20)) ORGANIZATION INDEX;\n"
                       "INSERT INTO whole VALUES (2, 'b');\n"),
            "");
  const std::string script = writers_test::ExpectRoundTrip(
      db, "modern_iot_split", writers_test::TickAllButDrops,
      {{"row split", "SELECT TABLE_NAME, INDEX_TYPE, PCT_THRESHOLD, INCLUDE_COLUMN FROM USER_INDEXES ORDER BY 1"},
       {"overflow", "SELECT IOT_NAME, PCT_FREE FROM USER_TABLES WHERE IOT_TYPE = 'IOT_OVERFLOW'"}});
  EXPECT_NE(script.find("\r\nPCTTHRESHOLD 20\r\nINCLUDING CODE\r\nOVERFLOW"), std::string::npos) << script;
  // The threshold Oracle takes unless told is not written.
  EXPECT_EQ(script.find("PCTTHRESHOLD 50"), std::string::npos);
}

const std::string kAddressType = "CREATE TYPE address_t AS OBJECT (street VARCHAR2(40), city VARCHAR2(20));\n/\n";

// Loads the script strictly into a fresh database AGAIN where the type
// exists; the failed statements' report, or "".
std::string LoadWhereTheTypeExists(writers_test::WritersDb& db, const std::string& script) {
  if (!db.CreateDatabase("AGAIN")) return "cannot create the database AGAIN";
  const std::string typeFile = db.Dir() + "/type.sql", file = db.Dir() + "/person.sql";
  writers_test::WriteFile(typeFile, kAddressType);
  writers_test::WriteFile(file, script);
  return db.Run({typeFile, file}, "AGAIN");
}

// Each row of a query as its values joined by "|", rows ended by ";".
std::string Rows(TOracleSession& session, const std::string& sql) {
  TOracleQuery q(&session);
  q.SetSQLText(sql);
  q.Execute();
  std::string rows;
  for (; !q.Eof(); q.Next()) {
    for (int i = 0; i < q.FieldCount(); ++i) rows += (i ? "|" : "") + q.FieldAsText(i);
    rows += ";";
  }
  return rows;
}

TEST(ModernTableKinds, ObjectTypeColumnsAreWrittenAndTheirValuesLeftOut) {
  writers_test::WritersDb db;
  REQUIRE_WRITERS_DB(db);
  ASSERT_EQ(db.RunText(kAddressType +
                       "CREATE TABLE person (id NUMBER PRIMARY KEY, doc XMLTYPE, home address_t, name VARCHAR2(20));\n"
                       "INSERT INTO person (id, name) VALUES (1, 'Ann');\n"
                       "INSERT INTO person (id, name) VALUES (2, 'Bob');\n"
                       "CREATE TABLE after_person (id NUMBER);\n"
                       "INSERT INTO after_person VALUES (7);\n"),
            "");
  // The run goes on past the object columns to the tables after them.
  const std::string script = db.Script(writers_test::TickAllButDrops);
  EXPECT_NE(script.find("DOC XMLTYPE"), std::string::npos);
  EXPECT_NE(script.find("HOME ADDRESS_T"), std::string::npos);
  EXPECT_NE(script.find("Column DOC (XMLTYPE) is of an object type: its values are left out."), std::string::npos);
  EXPECT_NE(script.find("INSERT INTO AFTER_PERSON"), std::string::npos);
  const size_t leftOut = script.find("/* Left out of this script:");
  ASSERT_NE(leftOut, std::string::npos);
  EXPECT_NE(script.find("values of columns of object types of PERSON.DOC: XMLTYPE", leftOut), std::string::npos)
      << script.substr(leftOut);
  // Loaded where the type exists, the rows come back without those values.
  EXPECT_EQ(LoadWhereTheTypeExists(db, script), "");
  EXPECT_EQ(Rows(db.Session("AGAIN"), "SELECT id, name FROM person ORDER BY id"), "1|Ann;2|Bob;");
}

TEST(ModernTableKinds, RowsOfATableWithANotNullObjectColumnAreLeftOutWhole) {
  writers_test::WritersDb db;
  REQUIRE_WRITERS_DB(db);
  // The stand-in takes a text for an XMLTYPE value.
  ASSERT_EQ(db.RunText(kAddressType +
                       "CREATE TABLE person (id NUMBER CONSTRAINT person_pk PRIMARY KEY, doc XMLTYPE NOT NULL,"
                       " name VARCHAR2(20));\n"
                       "INSERT INTO person VALUES (1, '<p/>', 'Ann');\n"
                       "INSERT INTO person VALUES (2, '<p/>', 'Bob');\n"
                       "CREATE TABLE pet (id NUMBER, owner_id NUMBER CONSTRAINT pet_owner_fk REFERENCES person);\n"
                       "INSERT INTO pet VALUES (10, 1);\n"
                       "INSERT INTO pet VALUES (11, 2);\n"
                       "CREATE TABLE spare (id NUMBER, home address_t CONSTRAINT spare_home_nn NOT NULL);\n"
                       "CREATE TABLE loose (id NUMBER, home address_t CONSTRAINT loose_home_nn NOT NULL DISABLE);\n"
                       "INSERT INTO loose VALUES (1, NULL);\n"),
            "");
  const std::string script = db.Script(writers_test::TickAllButDrops);
  EXPECT_NE(script.find("/* Column DOC (XMLTYPE) is NOT NULL and its values cannot be scripted: "
                        "the rows of PERSON are left out. */"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("INSERT INTO PERSON"), std::string::npos);
  // The child's rows stay: no orphan delete, and its key checks only the
  // rows that come after it.
  EXPECT_NE(script.find("INSERT INTO PET"), std::string::npos);
  EXPECT_EQ(script.find("DELETE PET"), std::string::npos);
  EXPECT_NE(script.find("REFERENCES PERSON(ID) ENABLE NOVALIDATE;"), std::string::npos);
  // A disabled NOT NULL comes after the rows, which load without the values.
  EXPECT_NE(script.find("INSERT INTO LOOSE"), std::string::npos);
  const size_t leftOut = script.find("/* Left out of this script:");
  ASSERT_NE(leftOut, std::string::npos);
  const std::string closing = script.substr(leftOut);
  EXPECT_NE(closing.find("rows of tables with a NOT NULL column whose values cannot be scripted of PERSON\r\n"),
            std::string::npos)
      << closing;
  EXPECT_NE(closing.find("validation of foreign keys referencing tables whose rows are left out of PET_OWNER_FK"),
            std::string::npos)
      << closing;
  EXPECT_NE(closing.find("values of columns of object types of LOOSE.HOME: ADDRESS_T"), std::string::npos) << closing;
  // Nothing of SPARE is lost: it has no rows.
  EXPECT_EQ(closing.find("SPARE"), std::string::npos) << closing;

  // The script runs to its end, and every row it holds is there.
  ASSERT_EQ(LoadWhereTheTypeExists(db, script), "");
  TOracleSession& again = db.Session("AGAIN");
  EXPECT_EQ(Rows(again, "SELECT COUNT(*) FROM person"), "0;");
  EXPECT_EQ(Rows(again, "SELECT id, owner_id FROM pet ORDER BY id"), "10|1;11|2;");
  EXPECT_EQ(Rows(again, "SELECT id FROM loose"), "1;");
  EXPECT_EQ(Rows(again, "SELECT STATUS, VALIDATED FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'PET_OWNER_FK'"),
            "ENABLED|NOT VALIDATED;");
  EXPECT_EQ(Rows(again, "SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'LOOSE_HOME_NN'"), "DISABLED;");
}

}  // namespace
