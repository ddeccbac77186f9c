/*
 * Turns the program's command-line arguments into a TCliOptions value or a single error text.
 * ParseCommandLine builds a C argument vector and drives getopt_long in its in-order mode. Free
 * arguments become the one search pattern. Each option is mapped to a TOpt and passed with its
 * value to Apply, which validates and stores it. Long options are looked up again by exact name.
 * Size and date values go through ParseSize and ParseDateRange. Parsing stops at the first error,
 * and checks that join several options run only after every argument is read. The parser shares
 * getopt's global state, so calls must not overlap.
 */
#include "CliOptions.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <getopt.h>
#include <limits>
#include <map>
#include <string_view>

#include "PathSpecCheck.h"
#include "platform/FileTime.h"

namespace zelk::cli {
namespace {

std::string Lower(std::string_view Text) {
  std::string Result(Text);
  // Bytes are cast to unsigned char first, since std::tolower of a negative char is undefined;
  // only single-byte letters change.
  for (char& C : Result) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Result;
}

std::string_view Trim(std::string_view Text) {
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front()))) Text.remove_prefix(1);
  while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back()))) Text.remove_suffix(1);
  return Text;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view Text) {
  T Value{};
  const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The whole text must be a number: "12x" stops before x and is refused, as is an empty text or a
  // value outside T. No '+' or leading space is skipped, and an unsigned T refuses "-".
  if (Ec != std::errc() || End != Text.data() + Text.size() || Text.empty()) return std::nullopt;
  return Value;
}

// "HH:MM" or "HH:MM:SS" as the time since midnight.
std::optional<std::chrono::seconds> ParseTimeOfDay(std::string_view Text) {
  int Parts[3] = {0, 0, 0};
  int Count = 0;
  while (Count < 3) {
    const auto Colon = Text.find(':');
    const auto Field = Text.substr(0, Colon);
    // Each field is exactly two digits: "9:30" is refused, while "09:30" gives 9 h 30 min, that is
    // 34200 s, with seconds 0.
    if (Field.size() != 2) return std::nullopt;
    const auto Value = ParseNumber<int>(Field);
    if (!Value) return std::nullopt;
    Parts[Count++] = *Value;
    if (Colon == std::string_view::npos) break;
    Text.remove_prefix(Colon + 1);
  }
  // Count < 2 refuses a bare hour such as "09".
  if (Count < 2 || Parts[0] > 23 || Parts[1] > 59 || Parts[2] > 59) return std::nullopt;
  return std::chrono::hours{Parts[0]} + std::chrono::minutes{Parts[1]} + std::chrono::seconds{Parts[2]};
}

// True when no time can lie in Range (its start is past its end).
bool IsReversed(const TDateRange& Range) {
  // Lets TDateTimeCriteria judge the two bounds together with their kinds and treats any
  // RangeError text as a reversed range.
  TDateTimeCriteria Check;
  Check.SetModifiedAfter(Range.After.Value, Range.After.Kind);
  Check.SetModifiedBefore(Range.Before.Value, Range.Before.Kind);
  return !Check.RangeError().empty();
}

std::optional<TAttributeChoice> ParseChoice(const std::string& Text) {
  const std::string L = Lower(Text);
  if (L == "yes" || L == "set" || L == "y") return TAttributeChoice::Set;
  if (L == "no" || L == "unset" || L == "n") return TAttributeChoice::Unset;
  if (L == "any" || L == "ignore") return TAttributeChoice::Ignore;
  return std::nullopt;
}

// Order matters: LongOnly codes are 0x100 plus the position, and OptionOfCode accepts only the
// span from Paths to Watch, so a new enumerator must go inside that span or the bounds must move.
enum class TOpt {
  Paths,
  Contains,
  Case,
  Word,
  Exact,
  NoSubfolders,
  MinLevel,
  MaxLevel,
  MinSize,
  MaxSize,
  Modified,
  Created,
  Accessed,
  Archive,
  Hidden,
  System,
  Temporary,
  PathFilter,
  Filter,
  Null,
  Details,
  Quiet,
  Help,
  Version,
  Lines,
  Documents,
  Format,
  Threads,
  UpdateIndex,
  FromIndex,
  IndexFile,
  Watch,
};

// Applies one option; returns an error text or empty.
std::string Apply(TCliOptions& O, TOpt Id, const std::string& Name, const std::string& Value) {
  // Builds the error text from the option as the user wrote it (Name) and the refused value.
  const auto Bad = [&](const char* What) {
    return "invalid " + std::string(What) + " for " + Name + ": '" + Value + "'";
  };
  switch (Id) {
    case TOpt::Paths:
      if (std::string Error = CheckPathSpecs(Name, Value); !Error.empty()) return Error;
      // Repeated path options collect into one ';'-joined list: "-p a -p b" gives "a;b".
      O.Location = O.Location.empty() ? Value : O.Location + ";" + Value;
      return {};
    case TOpt::Contains: O.Phrase = Value; return {};
    case TOpt::Case: O.CaseSensitive = true; return {};
    case TOpt::Word: O.WholeWord = true; return {};
    case TOpt::Exact: O.Exact = true; return {};
    case TOpt::NoSubfolders: O.Subfolders = false; return {};
    case TOpt::MinLevel:
    case TOpt::MaxLevel: {
      const auto Level = ParseNumber<unsigned>(Value);
      // Parsed as unsigned, then capped to the 16-bit range, so "70000" and "-1" are both refused.
      if (!Level || *Level > std::numeric_limits<std::uint16_t>::max()) return Bad("level (0 to 65535)");
      (Id == TOpt::MinLevel ? O.MinLevel : O.MaxLevel) = *Level;
      return {};
    }
    case TOpt::MinSize:
    case TOpt::MaxSize: {
      const auto Size = ParseSize(Value);
      if (!Size) return Bad("size");
      (Id == TOpt::MinSize ? O.MinSize : O.MaxSize) = *Size;
      return {};
    }
    case TOpt::Modified:
    case TOpt::Created:
    case TOpt::Accessed: {
      const auto Range = ParseDateRange(Value);
      // A value that fails only because one side lies before the scale gets its own message; any
      // other unparsable text gets the generic one.
      if (!Range && MentionsDateBeforeScale(Value))
        return Name + ": dates before 1899-12-31 are not supported: '" + Value + "'";
      if (!Range) return Bad("date range");
      if (IsReversed(*Range)) return Name + " range ends before it begins: '" + Value + "'";
      (Id == TOpt::Modified ? O.Modified : Id == TOpt::Created ? O.Created : O.Accessed) = *Range;
      return {};
    }
    case TOpt::Archive:
    case TOpt::Hidden:
    case TOpt::System:
    case TOpt::Temporary: {
      const auto Choice = ParseChoice(Value);
      if (!Choice) return Bad("choice (yes, no or any)");
      (Id == TOpt::Archive  ? O.Archive
       : Id == TOpt::Hidden ? O.Hidden
       : Id == TOpt::System ? O.System
                            : O.Temporary) = *Choice;
      return {};
    }
    case TOpt::PathFilter:
      // A folder filter is '>' or '<' followed by at least one character; "<" alone is refused.
      if (Value.size() < 2 || (Value[0] != '>' && Value[0] != '<'))
        return Bad("folder filter (it begins with '>' or '<')");
      O.PathFilters.push_back(Value);
      return {};
    case TOpt::Filter:
      if (Value.empty()) return Bad("name filter");
      O.NameFilters.push_back(Value);
      return {};
    case TOpt::Null: O.NulSeparated = true; return {};
    case TOpt::Details: O.Details = true; return {};
    case TOpt::Quiet: O.Quiet = true; return {};
    case TOpt::Help: O.ShowHelp = true; return {};
    case TOpt::Version: O.ShowVersion = true; return {};
    case TOpt::Lines: O.Lines = true; return {};
    case TOpt::Documents: O.Documents = true; return {};
    case TOpt::Format:
      if (Lower(Value) == "csv")
        O.Format = TOutputFormat::Csv;
      else if (Lower(Value) == "plain")
        O.Format = TOutputFormat::Plain;
      else
        return Bad("format (plain or csv)");
      return {};
    case TOpt::Threads: {
      const auto Threads = ParseNumber<unsigned>(Value);
      if (!Threads || *Threads > 1024) return Bad("number of threads (0 for every processor, up to 1024)");
      O.Threads = *Threads;
      return {};
    }
    case TOpt::UpdateIndex: O.UpdateIndex = true; return {};
    case TOpt::FromIndex: O.FromIndex = true; return {};
    case TOpt::IndexFile:
      if (Value.empty()) return Bad("index file");
      O.IndexFile = Value;
      return {};
    case TOpt::Watch: O.Watch = true; return {};
  }
  // Every listed case returns, so this line is reached only for a value outside the enumerators.
  return {};
}

// The option codes getopt_long returns: a short option's own character, or a
// code above every character for a long-only option.
constexpr int LongOnly(TOpt Id) { return 0x100 + static_cast<int>(Id); }

// Short options: "-" returns the other arguments in order (code 1), ":"
// reports a missing value as ':' and keeps getopt quiet.
constexpr char kShortOptions[] = "-:p:c:ewn0lqhj:";

// Each entry's flag pointer is null, so getopt_long returns val. Entries that share a letter with
// kShortOptions report the long and short forms with the same code. The all-null entry ends the
// table for both getopt_long and LongOptionNamed.
const option kLongOptions[] = {
    {"paths", required_argument, nullptr, 'p'},
    {"contains", required_argument, nullptr, 'c'},
    {"case", no_argument, nullptr, LongOnly(TOpt::Case)},
    {"word", no_argument, nullptr, 'w'},
    {"exact", no_argument, nullptr, 'e'},
    {"no-subfolders", no_argument, nullptr, 'n'},
    {"min-level", required_argument, nullptr, LongOnly(TOpt::MinLevel)},
    {"max-level", required_argument, nullptr, LongOnly(TOpt::MaxLevel)},
    {"min-size", required_argument, nullptr, LongOnly(TOpt::MinSize)},
    {"max-size", required_argument, nullptr, LongOnly(TOpt::MaxSize)},
    {"modified", required_argument, nullptr, LongOnly(TOpt::Modified)},
    {"created", required_argument, nullptr, LongOnly(TOpt::Created)},
    {"accessed", required_argument, nullptr, LongOnly(TOpt::Accessed)},
    {"archive", required_argument, nullptr, LongOnly(TOpt::Archive)},
    {"hidden", required_argument, nullptr, LongOnly(TOpt::Hidden)},
    {"system", required_argument, nullptr, LongOnly(TOpt::System)},
    {"temporary", required_argument, nullptr, LongOnly(TOpt::Temporary)},
    {"path-filter", required_argument, nullptr, LongOnly(TOpt::PathFilter)},
    {"filter", required_argument, nullptr, LongOnly(TOpt::Filter)},
    {"null", no_argument, nullptr, '0'},
    {"details", no_argument, nullptr, 'l'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, LongOnly(TOpt::Version)},
    {"lines", no_argument, nullptr, LongOnly(TOpt::Lines)},
    {"documents", no_argument, nullptr, LongOnly(TOpt::Documents)},
    {"format", required_argument, nullptr, LongOnly(TOpt::Format)},
    {"threads", required_argument, nullptr, 'j'},
    {"update-index", no_argument, nullptr, LongOnly(TOpt::UpdateIndex)},
    {"from-index", no_argument, nullptr, LongOnly(TOpt::FromIndex)},
    {"index", required_argument, nullptr, LongOnly(TOpt::IndexFile)},
    {"watch", no_argument, nullptr, LongOnly(TOpt::Watch)},
    {nullptr, 0, nullptr, 0},
};

// The option an option code stands for.
std::optional<TOpt> OptionOfCode(int Code) {
  switch (Code) {
    case 'p': return TOpt::Paths;
    case 'c': return TOpt::Contains;
    case 'e': return TOpt::Exact;
    case 'w': return TOpt::Word;
    case 'n': return TOpt::NoSubfolders;
    case '0': return TOpt::Null;
    case 'l': return TOpt::Details;
    case 'q': return TOpt::Quiet;
    case 'h': return TOpt::Help;
    case 'j': return TOpt::Threads;
    default:
      // Reverses LongOnly: LongOnly(TOpt::Format) minus 0x100 is TOpt::Format again.
      if (Code >= LongOnly(TOpt::Paths) && Code <= LongOnly(TOpt::Watch)) return static_cast<TOpt>(Code - 0x100);
      return std::nullopt;
  }
}

// The long option named exactly Name: getopt_long would also take an
// unambiguous abbreviation, which zelkfind has never accepted.
const option* LongOptionNamed(std::string_view Name) {
  // The comparison is exact, so "min-s" matches nothing.
  for (const option* Option = kLongOptions; Option->name; ++Option)
    if (Name == Option->name) return Option;
  return nullptr;
}

// Reads one "--name" or "--name=value" argument on top of what getopt_long
// made of it (Code, Value): refuses abbreviations and a value given to a flag
// with the messages zelkfind has always given.
std::string TakeLongOption(TCliOptions& O, std::string_view Argument, int Code, const char* Value) {
  const auto Eq = Argument.find('=');
  // Example: "--min-size=10k" gives Name "min-size" and value "10k"; without '=' the name runs to
  // the end of the argument.
  const std::string_view Name = Argument.substr(2, Eq == std::string_view::npos ? std::string_view::npos : Eq - 2);
  const option* Option = LongOptionNamed(Name);
  if (!Option) return "unknown option --" + std::string(Name);
  const std::string Shown = "--" + std::string(Name);
  // Every table entry's val maps back through OptionOfCode; the option comes from this exact
  // lookup, not from Code.
  const TOpt Id = *OptionOfCode(Option->val);
  if (Option->has_arg == no_argument) {
    if (Eq != std::string_view::npos) return Shown + " takes no value";
    return Apply(O, Id, Shown, {});
  }
  // A value after '=' is used even when empty, so "--format=" reaches Apply and is refused there
  // as a bad format.
  if (Eq != std::string_view::npos) return Apply(O, Id, Shown, std::string(Argument.substr(Eq + 1)));
  // Without '=' the value is the next argument, which getopt_long puts in Value; a ':' or '?' from
  // it means that argument was missing.
  if (Code == ':' || Code == '?' || !Value) return Shown + " needs a value";
  return Apply(O, Id, Shown, Value);
}

// Reads one short option as getopt_long gave it: Code is the option's
// character, or ':' / '?' with the character in Char.
std::string TakeShortOption(TCliOptions& O, int Code, char Char, const char* Value) {
  // MinGW's getopt_long names no character for a "-" inside a group ("-0-").
  const char Given = Code == ':' || Code == '?' ? Char : static_cast<char>(Code);
  // Example: "-x" comes as Code '?' with 'x' in Char and gives "unknown option -x"; "-j" as the
  // last argument comes as ':' and gives "-j needs a value".
  const char Letter = Given == '\0' ? '-' : Given;
  const std::string Shown = std::string("-") + Letter;
  // '-' and ':' never name an option, whatever getopt made of them.
  const auto Id = Letter == '-' || Letter == ':' ? std::nullopt : OptionOfCode(static_cast<unsigned char>(Letter));
  if (!Id || Code == '?') return "unknown option " + Shown;
  if (Code == ':') return Shown + " needs a value";
  return Apply(O, *Id, Shown, Value ? Value : "");
}

}  // namespace

std::optional<std::int64_t> ParseSize(const std::string& Text) {
  std::string_view T = Trim(Text);
  std::int64_t Unit = 1;
  std::string Suffix;
  // Trailing letters are peeled off into a lower-case suffix: "10KiB" gives suffix "kib" and
  // number "10", so 10240 bytes; a digit in last place leaves the suffix empty.
  while (!T.empty() && std::isalpha(static_cast<unsigned char>(T.back()))) {
    Suffix.insert(Suffix.begin(), static_cast<char>(std::tolower(static_cast<unsigned char>(T.back()))));
    T.remove_suffix(1);
  }
  static const std::map<std::string, std::int64_t> Units = {
      {"", 1},           {"b", 1},           {"k", 1LL << 10}, {"kb", 1LL << 10}, {"kib", 1LL << 10}, {"m", 1LL << 20},
      {"mb", 1LL << 20}, {"mib", 1LL << 20}, {"g", 1LL << 30}, {"gb", 1LL << 30}, {"gib", 1LL << 30}, {"t", 1LL << 40},
      {"tb", 1LL << 40}, {"tib", 1LL << 40},
  };
  const auto It = Units.find(Suffix);
  if (It == Units.end()) return std::nullopt;
  Unit = It->second;
  // The number is trimmed again, so a space may stand before the unit ("10 kb"); "1.5k" is refused
  // because from_chars stops at the dot.
  const auto Number = ParseNumber<std::int64_t>(Trim(T));
  // Dividing the limit by Unit rejects any product that would overflow int64 before it is formed.
  if (!Number || *Number < 0 || *Number > std::numeric_limits<std::int64_t>::max() / Unit) return std::nullopt;
  return *Number * Unit;
}

namespace {

// ParseDateTime without its last check: the value may lie before the scale.
std::optional<TTimeBound> ParseDateTimeAnywhen(const std::string& Text) {
  std::string_view T = Trim(Text);
  if (T.empty()) return std::nullopt;
  // Text with no '-' can only be a time of day; it names no date, so it is stored on top of
  // LocalTimeZero and marked TimeOfDay.
  if (T.find('-') == std::string_view::npos) {
    const auto Time = ParseTimeOfDay(T);  // a time of day on any date
    if (!Time) return std::nullopt;
    return TTimeBound{LocalTimeZero + *Time, TTimeBoundKind::TimeOfDay};
  }

  std::string_view DatePart = T, TimePart;
  // The date and time may be split by 'T' or by a space; the time part is trimmed again, so extra
  // spaces before it are allowed.
  if (const auto Sep = T.find_first_of("T "); Sep != std::string_view::npos) {
    DatePart = T.substr(0, Sep);
    TimePart = Trim(T.substr(Sep + 1));
  }
  // Dates must be exactly YYYY-MM-DD, with dashes at positions 4 and 7, so single-digit months or
  // days fail the length check.
  if (DatePart.size() != 10 || DatePart[4] != '-' || DatePart[7] != '-') return std::nullopt;
  const auto Y = ParseNumber<int>(DatePart.substr(0, 4));
  const auto M = ParseNumber<unsigned>(DatePart.substr(5, 2));
  const auto D = ParseNumber<unsigned>(DatePart.substr(8, 2));
  if (!Y || !M || !D) return std::nullopt;
  const std::chrono::year_month_day Date{std::chrono::year{*Y}, std::chrono::month{*M}, std::chrono::day{*D}};
  // year_month_day::ok refuses impossible dates such as month 13 or the 31st of a 30-day month.
  if (!Date.ok()) return std::nullopt;
  TTimeBound Bound{std::chrono::local_days{Date}, TTimeBoundKind::WholeDay};
  if (!TimePart.empty()) {
    const auto Time = ParseTimeOfDay(TimePart);
    if (!Time) return std::nullopt;
    Bound.Value += *Time;
    Bound.Kind = TTimeBoundKind::Instant;
  }
  return Bound;
}

}  // namespace

std::optional<TTimeBound> ParseDateTime(const std::string& Text) {
  auto Bound = ParseDateTimeAnywhen(Text);
  // A time of day carries no date, so it is exempt from the scale check.
  if (Bound && Bound->Kind != TTimeBoundKind::TimeOfDay && Bound->Value <= LocalTimeZero)
    return std::nullopt;  // before the scale's first day
  return Bound;
}

bool MentionsDateBeforeScale(const std::string& Text) {
  const auto Dots = Text.find("..");
  // Splits at the first ".." the way ParseDateRange does and tests each side with the unchecked
  // parser, so Apply can tell a date that is too early from plain bad text.
  for (const std::string& Part : Dots == std::string::npos
                                     ? std::vector<std::string>{Text}
                                     : std::vector<std::string>{Text.substr(0, Dots), Text.substr(Dots + 2)}) {
    const auto Bound = ParseDateTimeAnywhen(Part);
    if (Bound && Bound->Kind != TTimeBoundKind::TimeOfDay && Bound->Value <= LocalTimeZero) return true;
  }
  return false;
}

std::optional<TDateRange> ParseDateRange(const std::string& Text) {
  const auto Dots = Text.find("..");
  TDateRange Range;
  if (Dots == std::string::npos) {
    // One value: from it to itself, so a date alone means that whole day.
    const auto Value = ParseDateTime(Text);
    if (!Value) return std::nullopt;
    Range.After = Range.Before = *Value;
    return Range;
  }
  const std::string From = std::string(Trim(Text.substr(0, Dots)));
  const std::string To = std::string(Trim(Text.substr(Dots + 2)));
  // ".." alone has no bound and is refused; "A.." leaves Before at its default, and "..B" leaves
  // After at its default.
  if (From.empty() && To.empty()) return std::nullopt;
  if (!From.empty()) {
    const auto Value = ParseDateTime(From);
    if (!Value) return std::nullopt;
    Range.After = *Value;
  }
  if (!To.empty()) {
    const auto Value = ParseDateTime(To);
    if (!Value) return std::nullopt;
    Range.Before = *Value;
  }
  return Range;
}

TParseResult ParseCommandLine(const std::vector<std::string>& Args) {
  TParseResult Result;
  TCliOptions& O = Result.Options;
  bool HavePattern = false;

  // Only one free argument may be the pattern; a second one ends parsing with an error naming
  // both.
  const auto TakePattern = [&](const std::string& Arg) {
    if (HavePattern) {
      Result.Error = "more than one pattern given: '" + O.Pattern + "' and '" + Arg + "' (use -p to name folders)";
      return false;
    }
    O.Pattern = Arg;
    HavePattern = true;
    return true;
  };

  // getopt_long reads a C argument vector with the program's name first; in
  // the order kept by "-" it rearranges nothing.
  std::vector<std::string> Storage;
  Storage.reserve(Args.size() + 1);
  Storage.emplace_back("zelkfind");
  Storage.insert(Storage.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  // Argv points into Storage, which is fully built first so that no pointer is invalidated; the
  // trailing null follows the C argv convention.
  for (std::string& Arg : Storage) Argv.push_back(Arg.data());
  Argv.push_back(nullptr);
  const int Argc = static_cast<int>(Storage.size());

  // opterr = 0 keeps getopt_long from printing its own messages; errors reach the caller only
  // through Result.Error.
  opterr = 0;
  optind = 0;  // starts afresh, forgetting an earlier parse
  for (;;) {
    // The argument getopt_long reads next (it stays there while it goes
    // through a group of short options).
    const int At = optind < 1 ? 1 : optind;
    const int Code = getopt_long(Argc, Argv.data(), kShortOptions, kLongOptions, nullptr);
    if (Code == -1) break;
    if (Code == 1) {
      // With "-" leading kShortOptions, code 1 hands over a free argument in optarg.
      if (!TakePattern(optarg)) return Result;
      continue;
    }
    const std::string_view Argument = At < Argc ? std::string_view(Argv[At]) : std::string_view();
    // The raw text decides the form: an argument starting with "--" goes to the exact long-name
    // check, and anything else is read as a short option.
    Result.Error = Argument.starts_with("--") ? TakeLongOption(O, Argument, Code, optarg)
                                              : TakeShortOption(O, Code, static_cast<char>(optopt), optarg);
    if (!Result.Error.empty()) return Result;
  }
  // What follows "--" is pattern text. Some getopt_long ends early at a "-"
  // inside a group of short options ("-0-"); that is no option of ours.
  if (optind < Argc && (optind < 2 || std::string_view(Argv[optind - 1]) != "--")) {
    Result.Error = "unknown option --";
    return Result;
  }
  for (int I = optind; I < Argc; ++I)
    if (!TakePattern(Storage[static_cast<size_t>(I)])) return Result;

  // These checks run in this order and only the first failure is reported. Sizes of 0 are left out
  // of the comparison, as is a --max-level of 0.
  if (O.MinSize > 0 && O.MaxSize > 0 && O.MinSize > O.MaxSize)
    Result.Error = "--min-size is larger than --max-size";
  else if (O.MinLevel && O.MaxLevel && *O.MaxLevel != 0 && *O.MinLevel > *O.MaxLevel)
    Result.Error = "--min-level is larger than --max-level";
  else if (O.Format == TOutputFormat::Csv && O.NulSeparated)
    Result.Error = "--format csv cannot be combined with -0 (CSV quotes names with line breaks)";
  return Result;
}

}  // namespace zelk::cli
