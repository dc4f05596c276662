// Oracle's + and - on datetimes and intervals, as the SQL function
// ocisim_datetime_arith(l, r, op, lkind, rkind).  The translator knows the
// operands' types and passes them as kinds: 'D' DATE, 'T' TIMESTAMP,
// 'Z' TIMESTAMP WITH TIME ZONE, 'L' TIMESTAMP WITH LOCAL TIME ZONE,
// 'Y' INTERVAL YEAR TO MONTH, 'S' INTERVAL DAY TO SECOND, 'N' a number.
// The result is stored as its type stores it:
//   timestamp +- interval   the timestamp's type (its zone kept)
//   DATE +- interval        DATE (fractions of a second dropped)
//   timestamp +- number     DATE, the number in days
//   datetime - datetime     INTERVAL DAY TO SECOND (zoned ones compared in UTC)
//   interval +- interval    that interval type
// The translator refuses every other pairing with ORA-30081.
//
// ocisim_instant(v) is what comparisons of timestamps compare: the instant
// in UTC with nine fractional digits, so that zones, DATEs and timestamps
// of any precision order as Oracle orders them; a text that is no datetime
// is left as it is.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core.h"
#include "engine/modern_types.h"

namespace ocisim {

namespace {

constexpr long long kNanos = 1000000000LL;

bool isTimestampKind(char k) { return k == 'T' || k == 'Z' || k == 'L'; }

std::string textOf(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

// A DATE or a timestamp as a timestamp.
Timestamp timestampOf(sqlite3_value* v, char kind) {
  const std::string text = textOf(v);
  if (kind == 'D') {
    Timestamp t;
    if (!parseStoredDate(text, t.d)) t = parseTimestamp(text);
    return t;
  }
  return parseTimestamp(text);
}

Interval intervalOf(sqlite3_value* v, char kind) {
  return kind == 'Y' ? parseInterval(textOf(v), "YEAR", "MONTH", 18) : parseInterval(textOf(v), "DAY", "SECOND", 18);
}

// An interval's length: months for YEAR TO MONTH, nanoseconds for DAY TO SECOND.
long long lengthOf(const Interval& v) {
  long long n = v.yearToMonth ? v.years * 12 + v.months
                              : ((v.days * 24 + v.hours) * 60 + v.minutes) * 60 * kNanos + v.seconds * kNanos + v.nanos;
  return v.negative ? -n : n;
}

Interval intervalOfLength(long long n, bool yearToMonth) {
  Interval v;
  v.yearToMonth = yearToMonth;
  v.negative = n < 0;
  unsigned long long a = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  if (yearToMonth) {
    v.years = static_cast<long long>(a / 12);
    v.months = static_cast<int>(a % 12);
    return v;
  }
  v.nanos = static_cast<int>(a % kNanos);
  unsigned long long secs = a / kNanos;
  v.seconds = static_cast<int>(secs % 60);
  v.minutes = static_cast<int>(secs / 60 % 60);
  v.hours = static_cast<int>(secs / 3600 % 24);
  v.days = static_cast<long long>(secs / 86400);
  return v;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Whole months added; Oracle refuses a day the new month lacks.
Timestamp addMonths(Timestamp t, long long months) {
  long long total = static_cast<long long>(t.d.year) * 12 + (t.d.month - 1) + months;
  long long year = total >= 0 ? total / 12 : (total - 11) / 12;
  t.d.year = static_cast<int>(year);
  t.d.month = static_cast<int>(total - year * 12) + 1;
  if (t.d.day > daysInMonth(t.d.year, t.d.month)) throw OraError(1839, "date not valid for month specified");
  return t;
}

Timestamp addNanos(Timestamp t, long long nanos) {
  long long total = t.nanos + nanos % kNanos;
  long long seconds = nanos / kNanos;
  if (total < 0) {
    total += kNanos;
    --seconds;
  } else if (total >= kNanos) {
    total -= kNanos;
    ++seconds;
  }
  t.nanos = static_cast<int>(total);
  t.d = fromEpochSeconds(epochSeconds(t.d) + seconds);
  return t;
}

void checkRange(const Timestamp& t) {
  if (t.d.year < -4712 || t.d.year > 9999 || t.d.year == 0)
    throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
}

std::string storedResult(const Timestamp& t, char kind) {
  checkRange(t);
  if (kind == 'D') return storedDate(t.d);
  return storedTimestamp(t, kind == 'Z');
}

std::string arithmetic(sqlite3_value** argv, bool plus, char lk, char rk) {
  // timestamp or DATE with an interval, either way round for +.
  if ((isTimestampKind(lk) || lk == 'D') && (rk == 'Y' || rk == 'S')) {
    Timestamp t = timestampOf(argv[0], lk);
    long long n = lengthOf(intervalOf(argv[1], rk)) * (plus ? 1 : -1);
    t = rk == 'Y' ? addMonths(t, n) : addNanos(t, n);
    if (lk == 'D') t.nanos = 0;
    return storedResult(t, lk);
  }
  if (plus && (lk == 'Y' || lk == 'S') && (isTimestampKind(rk) || rk == 'D')) {
    Timestamp t = timestampOf(argv[1], rk);
    long long n = lengthOf(intervalOf(argv[0], lk));
    t = lk == 'Y' ? addMonths(t, n) : addNanos(t, n);
    if (rk == 'D') t.nanos = 0;
    return storedResult(t, rk);
  }
  // Two datetimes, one a timestamp: their difference.
  if (!plus && (isTimestampKind(lk) || lk == 'D') && (isTimestampKind(rk) || rk == 'D')) {
    Timestamp a = toUtc(timestampOf(argv[0], lk)), b = toUtc(timestampOf(argv[1], rk));
    long long n = (epochSeconds(a.d) - epochSeconds(b.d)) * kNanos + (a.nanos - b.nanos);
    return storedInterval(intervalOfLength(n, false));
  }
  // Two intervals of one kind.
  if ((lk == 'Y' || lk == 'S') && lk == rk) {
    long long n = lengthOf(intervalOf(argv[0], lk)) + (plus ? 1 : -1) * lengthOf(intervalOf(argv[1], rk));
    return storedInterval(intervalOfLength(n, lk == 'Y'));
  }
  // A timestamp and a number of days: a DATE.
  if (isTimestampKind(lk) && rk == 'N') {
    Timestamp t = timestampOf(argv[0], lk);
    t.nanos = 0;
    double days = sqlite3_value_double(argv[1]) * (plus ? 1 : -1);
    t.d = fromEpochSeconds(epochSeconds(t.d) + std::llround(days * 86400.0));
    return storedResult(t, 'D');
  }
  if (plus && lk == 'N' && isTimestampKind(rk)) {
    Timestamp t = timestampOf(argv[1], rk);
    t.nanos = 0;
    t.d = fromEpochSeconds(epochSeconds(t.d) + std::llround(sqlite3_value_double(argv[0]) * 86400.0));
    return storedResult(t, 'D');
  }
  throw OraError(30081, "invalid data type for datetime/interval arithmetic");
}

void fnDatetimeArith(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
      return sqlite3_result_null(ctx);
    const std::string op = textOf(argv[2]), lk = textOf(argv[3]), rk = textOf(argv[4]);
    const std::string out = arithmetic(argv, op == "+", lk.empty() ? 'N' : lk[0], rk.empty() ? 'N' : rk[0]);
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void fnInstant(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  const std::string text = textOf(argv[0]);
  Timestamp t;
  try {
    if (!parseStoredDate(text, t.d)) t = parseTimestamp(text);
  } catch (const OraError&) {
    return sqlite3_result_value(ctx, argv[0]);
  }
  const std::string out = storedTimestamp(toUtc(t), false);
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerDatetimeArithmetic(sqlite3* db) {
  sqlite3_create_function_v2(db, "ocisim_datetime_arith", 5, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             fnDatetimeArith, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "ocisim_instant", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnInstant,
                             nullptr, nullptr, nullptr);
}

}  // namespace ocisim
