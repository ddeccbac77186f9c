#pragma once
// Command-line options of zelkfind, parsed without touching the engine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/DateTimeCriteria.h"

namespace zelk::cli {

// An attribute condition as the window's tri-state boxes give it.
enum class TAttributeChoice { Ignore, Set, Unset };

// One bound of a time range: a value written with a date and a time is an
// instant, a date alone its whole day, a time alone a time of day on any date
// (00:00 included).
struct TTimeBound {
  TLocalTime Value = LocalTimeZero;  // a time of day on 1899-12-30 (LocalTimeZero's date)
  TTimeBoundKind Kind = TTimeBoundKind::None;
  bool operator==(const TTimeBound&) const = default;
};
// --format: paths (plain, with -0 or -l as asked) or CSV rows.
enum class TOutputFormat { Plain, Csv };

struct TDateRange {
  TTimeBound After;
  TTimeBound Before;
};

struct TCliOptions {
  std::string Pattern;  // name pattern; wrapped in "*" unless Exact
  bool Exact = false;
  std::string Location;  // ";"-separated folders, each with an optional level mark
  std::string Phrase;    // content phrase
  bool CaseSensitive = false;
  bool WholeWord = false;
  bool Subfolders = true;
  std::optional<unsigned> MinLevel, MaxLevel;
  std::int64_t MinSize = 0, MaxSize = 0;  // 0: no bound
  std::optional<TDateRange> Modified, Created, Accessed;
  TAttributeChoice Archive = TAttributeChoice::Ignore;
  TAttributeChoice Hidden = TAttributeChoice::Ignore;
  TAttributeChoice System = TAttributeChoice::Ignore;
  TAttributeChoice Temporary = TAttributeChoice::Ignore;
  std::vector<std::string> PathFilters;  // each begins with ">" or "<"
  std::vector<std::string> NameFilters;
  bool NulSeparated = false;
  bool Details = false;
  bool Lines = false;  // print the matching lines (needs a phrase)
  bool Documents = false;  // look for the phrase in the text of documents and archives
  TOutputFormat Format = TOutputFormat::Plain;
  bool Quiet = false;    // no warnings about missing folders
  unsigned Threads = 0;  // searching threads; 0: one per processor
  bool UpdateIndex = false;  // --update-index: build or refresh the name index of the folders, then exit
  bool FromIndex = false;    // --from-index: answer from the name index
  std::string IndexFile;     // --index: the name index's file; empty: DefaultIndexPath()
  bool Watch = false;        // --watch (with --update-index): then keep the index fresh until stopped
  bool ShowHelp = false;
  bool ShowVersion = false;
};

struct TParseResult {
  TCliOptions Options;
  std::string Error;  // empty on success
};

// Reads Args (the arguments after the program's name) with getopt_long in
// argument order: short options may be grouped (-0l) and take a value joined
// (-p/tmp) or as the next argument; long options take "--name=value" or the
// next argument, and must be spelled out in full. Each argument is read as the
// C string a command line gives (it would end at a NUL byte). Arguments that are no option,
// and everything after "--", are the pattern. The first fault ends the reading
// with its message in Error. Uses getopt_long's process-wide state: one call at
// a time.
TParseResult ParseCommandLine(const std::vector<std::string>& Args);

// The --help text.
std::string HelpText();

// Helpers exposed for tests.
std::optional<std::int64_t> ParseSize(const std::string& Text);
std::optional<TTimeBound> ParseDateTime(const std::string& Text);
std::optional<TDateRange> ParseDateRange(const std::string& Text);
// Whether a bound of the range Text is a date before 1899-12-30 00:00:01, the
// start of the scale of times (which ParseDateRange refuses).
bool MentionsDateBeforeScale(const std::string& Text);

}  // namespace zelk::cli
