// RFC 4180 fields and the ISO 8601 times of the CSV writer.

#include "savedsearch/ZelkCsv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using namespace zelk::csv;

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::string_view Field, Written;
  } Cases[] = {
      {"plain.txt", "plain.txt"},
      {"", ""},
      {" blanks kept ", " blanks kept "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\rlf", "\"cr\rlf\""},
      {"报告,最终版.txt", "\"报告,最终版.txt\""},
      {"\xff\xfe raw", "\xff\xfe raw"},
  };
  for (const auto& Case : Cases) {
    std::string Out;
    AppendField(Out, Case.Field);
    EXPECT_EQ(Out, Case.Written) << Case.Field;
  }
}

#ifdef _WIN32
// The zone is the system's (the test runs with TZ=Europe/Berlin, which wine
// makes the system's zone); TZ rules set at run time do not reach it.
TEST(CsvTime, LocalTimeCarriesTheSystemZoneOffset) {
  const struct {
    int64_t Time;
    const char* Text;
  } Cases[] = {
      {1609556645, "2021-01-02T04:04:05+01:00"},
      {1625140800, "2021-07-01T14:00:00+02:00"},
      // The night of the change: 01:00 UTC is 03:00 summer time.
      {1616893200, "2021-03-28T03:00:00+02:00"},
      {1616893199, "2021-03-28T01:59:59+01:00"},
  };
  for (const auto& Case : Cases) {
    TLocalTimeFormatter Formatter;
    std::string Out;
    Formatter.Append(Out, std::chrono::sys_seconds{std::chrono::seconds{Case.Time}});
    EXPECT_EQ(Out, Case.Text) << Case.Time;
  }
}
#else
TEST(CsvTime, LocalTimeCarriesTheZoneOffset) {
  const char* Saved = std::getenv("TZ");
  const std::string Previous = Saved ? Saved : "";
  // POSIX zone rules need no zone database: eight hours east, and a zone
  // with daylight saving time from the last Sunday of March.
  const struct {
    const char* Zone;
    int64_t Time;
    const char* Text;
  } Cases[] = {
      {"CST-8", 1609556645, "2021-01-02T11:04:05+08:00"},
      {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
      {"UTC0", -1, "1969-12-31T23:59:59+00:00"},
      {"NST3:30NDT,M3.2.0,M11.1.0", 1609556645, "2021-01-01T23:34:05-03:30"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1625140800, "2021-07-01T14:00:00+02:00"},
      // The night of the change: 01:00 UTC is 03:00 summer time.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1616893200, "2021-03-28T03:00:00+02:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1616893199, "2021-03-28T01:59:59+01:00"},
  };
  for (const auto& Case : Cases) {
    ::setenv("TZ", Case.Zone, 1);
    ::tzset();
    TLocalTimeFormatter Formatter;
    std::string Out;
    Formatter.Append(Out, std::chrono::sys_seconds{std::chrono::seconds{Case.Time}});
    EXPECT_EQ(Out, Case.Text) << Case.Zone << " " << Case.Time;
  }
  if (Saved)
    ::setenv("TZ", Previous.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}
#endif

TEST(CsvTime, LocalTimesWithoutZone) {
  using namespace std::chrono;
  std::string Out;
  AppendLocalDateTime(Out, local_days{2010y / 1 / 22} + 21h + 44s);
  EXPECT_EQ(Out, "2010-01-22T21:00:44");
  Out.clear();
  AppendLocalDateTime(Out, local_days{1899y / 12 / 30} + 12h);
  EXPECT_EQ(Out, "1899-12-30T12:00:00");
  Out.clear();
  AppendLocalDateTime(Out, local_days{1899y / 12 / 29} + 6h);  // before 1970 the time still counts from midnight
  EXPECT_EQ(Out, "1899-12-29T06:00:00");
}

}  // namespace
