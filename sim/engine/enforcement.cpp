// Where the triggers that enforce constraints live: in each connection's
// TEMP schema, made for a table just before a DML statement writes it.
//
// SQLite re-reads its schema table on every CREATE and DROP, and a new
// connection parses all of it, so triggers kept in the database itself
// made each DDL statement cost the size of the schema (a schema load grew
// with its square) and logons grow with it.  The database keeps the tables
// and indexes only; the catalog is the truth about the constraints, and a
// connection builds a table's triggers from it when it first writes the
// table:
//  - ocisim_meta's 'enforcement' generation counts changes of enforcement;
//    DDL that changes it bumps it, so every connection knows its triggers
//    may be stale;
//  - temp.ocisim_enforced notes the tables whose triggers a connection has
//    built, at which generation, and the tables their triggers write
//    (ON DELETE CASCADE / SET NULL children), which need theirs too.
// The notes live in the TEMP schema beside the triggers, so a rollback that
// takes triggers away takes their notes with them.  A connection keeps the
// triggers of a bounded number of tables; the oldest are dropped first.
#include <algorithm>
#include <set>

#include "engine/core.h"
#include "engine/dict.h"

namespace ocisim {

// The connection's prepared look-ups of the generation and of its notes.
struct EnforcementCache {
  explicit EnforcementCache(sqlite3* db) : db(db) {}
  ~EnforcementCache() {
    sqlite3_finalize(generation);
    sqlite3_finalize(note);
  }
  EnforcementCache(const EnforcementCache&) = delete;
  EnforcementCache& operator=(const EnforcementCache&) = delete;

  sqlite3* db;
  sqlite3_stmt* generation = nullptr;
  sqlite3_stmt* note = nullptr;
  long long built = 0;  // orders the notes by age
};

namespace dict {

namespace {

// How many tables' triggers one connection keeps.
constexpr long long kTablesKept = 16;

const char* kNotes =
    "CREATE TEMP TABLE IF NOT EXISTS ocisim_enforced(STORAGE TEXT PRIMARY KEY, GENERATION INTEGER NOT NULL,"
    " BUILT INTEGER NOT NULL, WRITES TEXT NOT NULL)";

sqlite3_stmt* prepared(sqlite3* db, sqlite3_stmt*& st, const char* sql) {
  if (!st && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    st = nullptr;
    throw OraError(600, "internal error code, arguments: [ocisim], [" + msg + "]");
  }
  sqlite3_reset(st);
  return st;
}

EnforcementCache& cacheOf(Session& s) {
  if (!s.enforcement) initEnforcement(s);
  return *s.enforcement;
}

long long currentGeneration(EnforcementCache& c) {
  sqlite3_stmt* st =
      prepared(c.db, c.generation, "SELECT CAST(value AS INTEGER) FROM ocisim_meta WHERE key = 'enforcement'");
  long long g = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_reset(st);
  return g;
}

struct Note {
  long long generation = -1;
  std::vector<std::string> writes;
};

// The tables a list of storage names, one per line, names.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

std::optional<Note> noteOf(EnforcementCache& c, const std::string& storage) {
  sqlite3_stmt* st =
      prepared(c.db, c.note, "SELECT GENERATION, WRITES FROM temp.ocisim_enforced WHERE STORAGE = ?1");
  sqlite3_bind_text(st, 1, storage.data(), static_cast<int>(storage.size()), SQLITE_TRANSIENT);
  std::optional<Note> n;
  if (sqlite3_step(st) == SQLITE_ROW) {
    n.emplace();
    n->generation = sqlite3_column_int64(st, 0);
    const unsigned char* w = sqlite3_column_text(st, 1);
    n->writes = splitLines(w ? reinterpret_cast<const char*>(w) : "");
  }
  sqlite3_reset(st);
  return n;
}

void dropTriggersOn(Session& s, const std::string& storage) {
  std::vector<std::string> names;
  {
    Query q(s.db, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND tbl_name = ?");
    q.bind(storage);
    while (q.step()) names.push_back(q.text(0));
  }
  for (const auto& n : names) exec(s.db, "DROP TRIGGER temp." + quoteName(n));
}

// The owner and name of the user table a storage table holds; nullopt for
// anything else (the catalog's own tables).
std::optional<std::pair<std::string, std::string>> tableOf(Session& s, const std::string& storage) {
  for (size_t dot = storage.find('.'); dot != std::string::npos; dot = storage.find('.', dot + 1)) {
    std::string owner = storage.substr(0, dot), table = storage.substr(dot + 1);
    if (scalar(s.db, "SELECT 1 FROM cat_tables WHERE OWNER = ? AND TABLE_NAME = ?", {owner, table}))
      return std::make_pair(owner, table);
  }
  return std::nullopt;
}

// Builds the triggers on one table anew: those of its own constraints and
// those of the foreign keys that refer to it.  Returns the tables they write.
std::vector<std::string> buildTable(Session& s, const std::string& storage) {
  dropTriggersOn(s, storage);
  auto table = tableOf(s, storage);
  if (!table) return {};
  const auto& [owner, name] = *table;
  std::vector<ConstraintDef> all = tableConstraints(s.db, owner, name);
  {
    // CROSS JOIN keeps the table's own keys as the outer loop: the other
    // order reads every foreign key of the owner.
    Query q(s.db, "SELECT r.OWNER, r.CONSTRAINT_NAME FROM cat_constraints k CROSS JOIN cat_constraints r ON"
                  " r.R_OWNER = k.OWNER AND r.R_CONSTRAINT_NAME = k.CONSTRAINT_NAME WHERE k.OWNER = ?"
                  " AND k.TABLE_NAME = ? AND r.CONSTRAINT_TYPE = 'R' AND NOT (r.OWNER = k.OWNER AND"
                  " r.TABLE_NAME = k.TABLE_NAME)");
    q.bind(owner).bind(name);
    std::vector<std::pair<std::string, std::string>> refs;
    while (q.step()) refs.emplace_back(q.text(0), q.text(1));
    for (const auto& [o, n] : refs)
      if (auto d = loadConstraint(s.db, o, n)) all.push_back(*d);
  }
  std::set<std::string> writes;
  const std::string quoted = quoteName(storage);
  for (const auto& d : all) {
    if (!d.enabled) continue;
    createEnforcementTriggers(s, d, quoted);
    // A parent row's delete deletes or updates the rows that refer to it.
    if (d.type == "R" && (d.deleteRule == "CASCADE" || d.deleteRule == "SET NULL") &&
        !(d.owner == owner && d.table == name))
      writes.insert(storageName(d.owner, d.table));
  }
  return {writes.begin(), writes.end()};
}

void forgetOldest(Session& s, const std::set<std::string>& keep) {
  long long kept = std::stoll(scalar(s.db, "SELECT count(*) FROM temp.ocisim_enforced").value_or("0"));
  if (kept <= kTablesKept) return;
  std::vector<std::string> old;
  {
    Query q(s.db, "SELECT STORAGE FROM temp.ocisim_enforced ORDER BY BUILT");
    while (q.step() && kept - static_cast<long long>(old.size()) > kTablesKept) {
      if (!keep.count(q.text(0))) old.push_back(q.text(0));
    }
  }
  for (const auto& storage : old) {
    dropTriggersOn(s, storage);
    Query(s.db, "DELETE FROM temp.ocisim_enforced WHERE STORAGE = ?").bind(storage).run();
  }
}

}  // namespace

void initEnforcement(Session& s) {
  // Made outside any transaction, so that no rollback takes it away.  A
  // database that cannot be read fails here with the error its statements get.
  char* error = nullptr;
  int rc = sqlite3_exec(s.db, kNotes, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string msg = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throwSqlite(s, rc, msg.c_str());
  }
  s.enforcement = std::make_shared<EnforcementCache>(s.db);
}

void enforcementChanged(Session& s) {
  exec(s.db,
       "INSERT INTO ocisim_meta(key, value) VALUES('enforcement', 1) ON CONFLICT(key) DO UPDATE SET"
       " value = CAST(value AS INTEGER) + 1");
}

void ensureEnforcement(Session& s, const std::vector<std::string>& storages) {
  if (storages.empty()) return;
  EnforcementCache& c = cacheOf(s);
  const long long generation = currentGeneration(c);
  std::vector<std::string> work(storages.rbegin(), storages.rend());
  std::set<std::string> seen;
  bool built = false;
  while (!work.empty()) {
    std::string storage = std::move(work.back());
    work.pop_back();
    if (!seen.insert(storage).second) continue;
    auto note = noteOf(c, storage);
    if (!note || note->generation != generation) {
      note.emplace();
      note->generation = generation;
      note->writes = buildTable(s, storage);
      std::string list;
      for (const auto& w : note->writes) list += (list.empty() ? "" : "\n") + w;
      Query(s.db, "INSERT OR REPLACE INTO temp.ocisim_enforced(STORAGE, GENERATION, BUILT, WRITES)"
                  " VALUES(?, ?, ?, ?)")
          .bind(storage).bind(generation).bind(++c.built).bind(list).run();
      built = true;
    }
    for (auto& w : note->writes) work.push_back(std::move(w));
  }
  if (built) forgetOldest(s, seen);
}

void forgetTableTriggers(Session& s, const std::string& storage) {
  dropTriggersOn(s, storage);
  Query(s.db, "DELETE FROM temp.ocisim_enforced WHERE STORAGE = ?").bind(storage).run();
}

void dropEnforcementTriggers(Session& s, const ConstraintDef& d) {
  for (const char* kind : {"ins", "upd", "pdel", "pupd"})
    exec(s.db, "DROP TRIGGER IF EXISTS temp." + quoteName(enforcementName(d, kind)));
}

}  // namespace dict

}  // namespace ocisim
