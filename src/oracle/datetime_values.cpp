#include "oracle/datetime_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace oraconv {

namespace {

// ".fffffffff" without trailing zeros; nothing for a whole second.
std::string Fraction(int64_t nanos) {
  if (nanos == 0) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(std::llabs(nanos)));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  return s;
}

// Reads the digits at the front of `text` (at least one, at most `most`)
// and takes them off it.
bool TakeNumber(std::string_view& text, size_t most, int64_t& out) {
  size_t n = 0;
  out = 0;
  while (n < text.size() && n < most && text[n] >= '0' && text[n] <= '9') out = out * 10 + (text[n++] - '0');
  text.remove_prefix(n);
  return n > 0;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// "-" (true) or "+" or nothing (false) at the front of the text, after blanks.
bool TakeSign(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (TakeChar(text, '-')) return true;
  TakeChar(text, '+');
  return false;
}

// "[.fffffffff]" as nanoseconds.
bool TakeFraction(std::string_view& text, int64_t& nanos) {
  nanos = 0;
  if (!TakeChar(text, '.')) return true;
  int64_t digits = 0;
  const size_t before = text.size();
  if (!TakeNumber(text, 9, digits)) return false;
  nanos = digits;
  for (size_t n = before - text.size(); n < 9; ++n) nanos *= 10;
  return true;
}

// "HH:MI:SS[.fffffffff]".
bool TakeTime(std::string_view& text, int64_t& h, int64_t& mi, int64_t& s, int64_t& nanos) {
  return TakeNumber(text, 2, h) && TakeChar(text, ':') && TakeNumber(text, 2, mi) && TakeChar(text, ':') &&
         TakeNumber(text, 2, s) && TakeFraction(text, nanos);
}

}  // namespace

bool TimestampFromText(std::string_view text, TOracleTimestamp& out) {
  TOracleTimestamp t;
  const bool bc = TakeSign(text);
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, nanos = 0;
  if (!TakeNumber(text, 4, year) || !TakeChar(text, '-') || !TakeNumber(text, 2, month) || !TakeChar(text, '-') ||
      !TakeNumber(text, 2, day) || !TakeChar(text, ' ') || !TakeTime(text, hour, minute, second, nanos))
    return false;
  t.Year = static_cast<int>(bc ? -year : year), t.Month = static_cast<int>(month), t.Day = static_cast<int>(day);
  t.Hour = static_cast<int>(hour), t.Minute = static_cast<int>(minute), t.Second = static_cast<int>(second);
  t.Nanoseconds = static_cast<int32_t>(nanos);
  if (TakeChar(text, ' ')) {
    t.HasZone = true;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
      const bool west = TakeSign(text);
      int64_t tzHour = 0, tzMinute = 0;
      if (!TakeNumber(text, 2, tzHour) || !TakeChar(text, ':') || !TakeNumber(text, 2, tzMinute)) return false;
      t.TzHour = static_cast<int>(west ? -tzHour : tzHour);
      t.TzMinute = static_cast<int>(west ? -tzMinute : tzMinute);
    } else {
      if (text.empty() || text.find(' ') != std::string_view::npos) return false;
      t.TzRegion = std::string(text);
      text = {};
    }
  }
  if (!text.empty()) return false;
  out = t;
  return true;
}

bool IntervalFromText(std::string_view text, TOracleInterval& out) {
  TOracleInterval v;
  const bool negative = TakeSign(text);
  const int64_t sign = negative ? -1 : 1;
  int64_t lead = 0;
  if (!TakeNumber(text, 18, lead)) return false;
  if (TakeChar(text, '-')) {
    int64_t months = 0;
    if (!TakeNumber(text, 2, months)) return false;
    v.YearToMonth = true;
    v.Years = sign * lead, v.Months = sign * months;
  } else {
    int64_t h = 0, mi = 0, s = 0, nanos = 0;
    if (!TakeChar(text, ' ') || !TakeTime(text, h, mi, s, nanos)) return false;
    v.YearToMonth = false;
    v.Days = sign * lead, v.Hours = sign * h, v.Minutes = sign * mi, v.Seconds = sign * s, v.Nanoseconds = sign * nanos;
  }
  if (!text.empty()) return false;
  out = v;
  return true;
}

std::string TimestampToText(const TOracleTimestamp& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%04d-%02d-%02d %02d:%02d:%02d", t.Year < 0 ? "-" : "", std::abs(t.Year), t.Month,
                t.Day, t.Hour, t.Minute, t.Second);
  std::string out = buf + Fraction(t.Nanoseconds);
  if (!t.HasZone) return out;
  if (!t.TzRegion.empty()) return out + " " + t.TzRegion;
  const bool west = t.TzHour < 0 || t.TzMinute < 0;
  std::snprintf(buf, sizeof buf, " %c%02d:%02d", west ? '-' : '+', std::abs(t.TzHour), std::abs(t.TzMinute));
  return out + buf;
}

std::string IntervalToText(const TOracleInterval& v) {
  char buf[128];
  const char* sign = v.Negative() ? "-" : "";
  if (v.YearToMonth) {
    std::snprintf(buf, sizeof buf, "%s%lld-%02lld", sign, std::llabs(v.Years), std::llabs(v.Months));
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%s%lld %02lld:%02lld:%02lld", sign, std::llabs(v.Days), std::llabs(v.Hours),
                std::llabs(v.Minutes), std::llabs(v.Seconds));
  return buf + Fraction(v.Nanoseconds);
}

std::string BinaryFloatToText(double value, bool single) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  std::to_chars_result r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value))
                                  : std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace oraconv
