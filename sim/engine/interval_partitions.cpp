// Partitions an interval-partitioned table makes for itself.  A row past the
// table's transition point (the bound of its last partition of its own)
// goes into a partition one interval wide, which Oracle makes with a system
// name when the first row needs it; its local indexes get one too.  The
// insert trigger notes such rows in cat_interval_rows; once the statement
// has run, the partitions they need are made here.
//
// Intervals the engine steps by: NUMTOYMINTERVAL(n, 'YEAR' | 'MONTH') and
// NUMTODSINTERVAL(n, 'DAY' | 'HOUR' | 'MINUTE' | 'SECOND') on a DATE key, a
// number on a NUMBER key.  Other keys take their rows without new partitions.
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "engine/core.h"
#include "engine/internal.h"
#include "engine/modern_types.h"
#include "engine/table_kinds.h"

namespace ocisim::dict {

namespace {

std::optional<DateTime> parseDate(const std::string& text) {
  DateTime d;
  if (!parseStoredDate(text, d)) return std::nullopt;
  return d;
}

long long secondsOf(const DateTime& d) {
  return daysFromCivil(d.year, d.month, d.day) * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

DateTime addMonths(DateTime d, long long months) {
  const long long total = static_cast<long long>(d.year) * 12 + (d.month - 1) + months;
  const long long year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  d.year = static_cast<int>(year);
  d.month = static_cast<int>(total - year * 12 + 1);
  return d;
}

// How Oracle shows a DATE bound in HIGH_VALUE: the year's sign a blank or
// a minus.
std::string dateBound(const DateTime& d) {
  const std::string stored = storedDate(d);
  return "TO_DATE('" + (d.year < 0 ? stored : " " + stored) + "', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')";
}

std::string numberText(long double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15Lg", v);
  return text;
}

// One interval step and the way bounds are made from it.
struct Step {
  enum class Kind { Months, Seconds, Number } kind = Kind::Number;
  long double size = 0;
};

std::optional<Step> parseStep(const std::string& interval) {
  static const std::regex ym(R"(^\s*NUMTOYMINTERVAL\s*\(\s*(\d+)\s*,\s*'(YEAR|MONTH)'\s*\)\s*$)", std::regex::icase);
  static const std::regex ds(R"(^\s*NUMTODSINTERVAL\s*\(\s*(\d+)\s*,\s*'(DAY|HOUR|MINUTE|SECOND)'\s*\)\s*$)",
                             std::regex::icase);
  static const std::regex number(R"(^\s*(\d+(\.\d+)?)\s*$)");
  std::smatch m;
  Step step;
  if (std::regex_match(interval, m, ym)) {
    step.kind = Step::Kind::Months;
    step.size = std::stold(m[1].str()) * (std::toupper(static_cast<unsigned char>(m[2].str()[0])) == 'Y' ? 12 : 1);
  } else if (std::regex_match(interval, m, ds)) {
    step.kind = Step::Kind::Seconds;
    const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(m[2].str()[0])));
    const long double per = unit == 'D' ? 86400 : unit == 'H' ? 3600 : unit == 'M' ? 60 : 1;
    step.size = std::stold(m[1].str()) * per;
  } else if (std::regex_match(interval, m, number)) {
    step.size = std::stold(m[1].str());
  } else {
    return std::nullopt;
  }
  if (step.size <= 0) return std::nullopt;
  return step;
}

// A bound as a point on one scale (seconds or the number itself), with the
// text HIGH_VALUE shows.
struct Bound {
  long double at = 0;
  std::string text;
};

// The upper bound of the interval partition a key past the transition
// point falls in: the transition point plus as many steps as it takes to
// pass the key.
std::optional<Bound> boundFor(const Step& step, const std::string& transition, const std::string& key) {
  if (step.kind == Step::Kind::Number) {
    const long double t = std::stold(transition), k = std::stold(key);
    const long double steps = std::floor((k - t) / step.size) + 1;
    const long double at = t + steps * step.size;
    return Bound{at, numberText(at)};
  }
  auto t = parseDate(transition), k = parseDate(key);
  if (!t || !k) return std::nullopt;
  if (step.kind == Step::Kind::Seconds) {
    const long long from = secondsOf(*t);
    const long long steps = static_cast<long long>(std::floor((secondsOf(*k) - from) / step.size)) + 1;
    const long long by = static_cast<long long>(steps * step.size);
    return Bound{static_cast<long double>(from + by), dateBound(addSeconds(*t, by))};
  }
  const long long months = static_cast<long long>(step.size);
  long long steps = std::max(1LL, ((k->year * 12LL + k->month) - (t->year * 12LL + t->month)) / months);
  while (steps > 1 && secondsOf(addMonths(*t, (steps - 1) * months)) > secondsOf(*k)) --steps;
  while (secondsOf(addMonths(*t, steps * months)) <= secondsOf(*k)) ++steps;
  const DateTime at = addMonths(*t, steps * months);
  return Bound{static_cast<long double>(secondsOf(at)), dateBound(at)};
}

// The value a bound HIGH_VALUE shows, as the engine stores such values.
std::optional<std::string> valueOf(Session& s, const std::string& highValue) {
  try {
    return scalar(s.db, "SELECT " + translateExpression(s, highValue));
  } catch (const OraError&) {
    return std::nullopt;
  }
}

// Where a bound HIGH_VALUE shows lies on the step's scale.
std::optional<long double> pointOf(Session& s, const Step& step, const std::string& highValue) {
  const auto value = valueOf(s, highValue);
  if (!value || value->empty()) return std::nullopt;
  if (step.kind == Step::Kind::Number) return std::stold(*value);
  auto d = parseDate(*value);
  if (!d) return std::nullopt;
  return static_cast<long double>(secondsOf(*d));
}

// Numbers a table's partitions, or an index's, by their bounds: its own
// partitions first, then the ones it made in the order of their bounds.
void renumber(Session& s, const char* catalog, const char* nameColumn, const std::string& owner,
              const std::string& name, const std::map<std::string, long double>& made) {
  std::vector<std::pair<long double, std::string>> order;
  for (const auto& [partition, at] : made) order.emplace_back(at, partition);
  std::sort(order.begin(), order.end());
  const auto own = scalar(s.db, std::string("SELECT COUNT(*) FROM ") + catalog + " WHERE OWNER = ? AND " + nameColumn +
                                    " = ? AND \"INTERVAL\" = 'NO'",
                          {owner, name});
  long long position = own ? std::stoll(*own) : 0;
  for (const auto& [at, partition] : order)
    Query(s.db, std::string("UPDATE ") + catalog + " SET PARTITION_POSITION = ? WHERE OWNER = ? AND " + nameColumn +
                    " = ? AND PARTITION_NAME = ?")
        .bind(++position).bind(owner).bind(name).bind(partition).run();
}

void makePartitionsOf(Session& s, const std::string& owner, const std::string& table,
                      const std::set<std::string>& keys) {
  const auto interval = scalar(s.db, "SELECT \"INTERVAL\" FROM cat_part_tables WHERE OWNER = ? AND TABLE_NAME = ?",
                               {owner, table});
  if (!interval || interval->empty()) return;
  const auto step = parseStep(*interval);
  if (!step) return;
  const std::vector<std::string> key = keyColumns(s.db, "cat_part_key_columns", owner, table);
  if (key.size() != 1) return;
  for (const auto& col : tableColumns(s.db, owner, table))
    if (col.name == key[0] && (step->kind == Step::Kind::Number) != (col.dataType == "NUMBER")) return;
  const auto transitionText = scalar(s.db, "SELECT HIGH_VALUE FROM cat_tab_partitions WHERE OWNER = ? AND"
                                           " TABLE_NAME = ? AND \"INTERVAL\" = 'NO' ORDER BY PARTITION_POSITION DESC"
                                           " LIMIT 1",
                                     {owner, table});
  if (!transitionText) return;
  const auto transition = valueOf(s, *transitionText);
  if (!transition || transition->empty()) return;

  // The partitions the table has made so far, by where they end.
  std::map<std::string, long double> made;
  std::set<long double> ends;
  {
    Query q(s.db, "SELECT PARTITION_NAME, HIGH_VALUE FROM cat_tab_partitions WHERE OWNER = ? AND TABLE_NAME = ?"
                  " AND \"INTERVAL\" = 'YES'");
    q.bind(owner).bind(table);
    std::vector<std::pair<std::string, std::string>> rows;
    while (q.step()) rows.emplace_back(q.text(0), q.text(1));
    for (const auto& [name, highValue] : rows)
      if (auto at = pointOf(s, *step, highValue)) {
        made[name] = *at;
        ends.insert(*at);
      }
  }
  std::vector<std::string> localIndexes;
  {
    Query q(s.db, "SELECT INDEX_NAME FROM cat_part_indexes WHERE OWNER = ? AND TABLE_NAME = ? AND LOCALITY = 'LOCAL'");
    q.bind(owner).bind(table);
    while (q.step()) localIndexes.push_back(q.text(0));
  }
  bool any = false;
  for (const auto& k : keys) {
    auto bound = boundFor(*step, *transition, k);
    if (!bound || !ends.insert(bound->at).second) continue;
    any = true;
    const std::string name = "SYS_P" + std::to_string(nextSystemNumber(s));
    made[name] = bound->at;
    // A partition the table makes takes the table's defaults.
    Query(s.db,
          "INSERT INTO cat_tab_partitions(OWNER, TABLE_NAME, PARTITION_NAME, HIGH_VALUE, HIGH_VALUE_LENGTH,"
          " PARTITION_POSITION, TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT,"
          " NEXT_EXTENT, MIN_EXTENT, MAX_EXTENT, \"INTERVAL\") SELECT OWNER, TABLE_NAME, ?, ?, ?, 0,"
          " coalesce(DEF_TABLESPACE_NAME, 'USERS'), coalesce(DEF_PCT_FREE, 10), DEF_PCT_USED,"
          " coalesce(DEF_INI_TRANS, 1), coalesce(DEF_MAX_TRANS, 255),"
          " CASE WHEN DEF_INITIAL_EXTENT = 'DEFAULT' THEN 8388608 ELSE DEF_INITIAL_EXTENT END,"
          " CASE WHEN DEF_NEXT_EXTENT = 'DEFAULT' THEN 1048576 ELSE DEF_NEXT_EXTENT END, 1, 2147483645, 'YES'"
          " FROM cat_part_tables WHERE OWNER = ? AND TABLE_NAME = ?")
        .bind(name).bind(bound->text).bind(static_cast<long long>(bound->text.size())).bind(owner).bind(table)
        .run();
    for (const auto& index : localIndexes)
      Query(s.db,
            "INSERT INTO cat_ind_partitions(OWNER, INDEX_NAME, PARTITION_NAME, HIGH_VALUE, HIGH_VALUE_LENGTH,"
            " PARTITION_POSITION, TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT,"
            " MIN_EXTENT, MAX_EXTENT, \"INTERVAL\") VALUES(?,?,?,?,?,0,'USERS',10,2,255,8388608,1048576,1,"
            "2147483645,'YES')")
          .bind(owner).bind(index).bind(name).bind(bound->text).bind(static_cast<long long>(bound->text.size()))
          .run();
  }
  if (!any) return;
  renumber(s, "cat_tab_partitions", "TABLE_NAME", owner, table, made);
  for (const auto& index : localIndexes) renumber(s, "cat_ind_partitions", "INDEX_NAME", owner, index, made);
}

}  // namespace

void makeIntervalPartitions(Session& s) {
  std::map<std::pair<std::string, std::string>, std::set<std::string>> keys;
  try {
    Query q(s.db, "SELECT DISTINCT OWNER, TABLE_NAME, KEY_VALUE FROM cat_interval_rows");
    while (q.step()) keys[{q.text(0), q.text(1)}].insert(q.text(2));
  } catch (const OraError&) {
    return;  // a database file made before the table, that could not be given it
  }
  if (keys.empty()) return;
  exec(s.db, "DELETE FROM cat_interval_rows");
  for (const auto& [table, values] : keys) {
    try {
      makePartitionsOf(s, table.first, table.second, values);
    } catch (const std::logic_error&) {
      // A bound or key that is not a number after all: the rows stay, as on
      // a table whose interval the engine does not step by.
    }
  }
}

}  // namespace ocisim::dict
