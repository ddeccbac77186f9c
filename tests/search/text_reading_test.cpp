// One reading per file without a byte-order mark, chosen from its whole
// content (search/TextReading.h): UTF-8 text is never searched for the legacy
// form, bytes that are no text are searched as grep -F searches them, and a
// match counts only in the reading the whole file allows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "search/ContentOccurrences.h"
#include "search/ContentSearch.h"
#include "search/TextReading.h"
#include "TempFolder.h"

using namespace zelk;

namespace {

std::string Gb(const std::string& Utf8) { return ConvertCodePage(Utf8, "UTF-8", "GB18030").value(); }

// Read at once, read in windows of a few bytes.
struct TMode {
  TContentReadOptions Read;
  const char* Name;
};
const TMode Modes[] = {{{}, "read"}, {{.ReadWindow = 5}, "read in 5-byte windows"}};

struct TReadingCase {
  const char* What;
  std::string Bytes;
  const char* Phrase;
  TContentSearchOptions Options;
  bool Expected;
  TTextEncoding Reading;
};

void PrintTo(const TReadingCase& C, std::ostream* Os) { *Os << C.What; }

class ReadingTable : public testing::TestWithParam<TReadingCase> {};

// The yes-or-no answer in every way a file is read, and the list of
// occurrences (what --lines and the preview show) in the same reading.
TEST_P(ReadingTable, OneReadingDecidesTheAnswer) {
  const TReadingCase& C = GetParam();
  TTempFolder Folder;
  const std::string File = Folder.Write("f", C.Bytes);
  const TStringVariants Variants = PrepareVariants(C.Phrase);
  for (const TMode& Mode : Modes) {
    EXPECT_EQ(FileContainsPhrase(File, Variants, C.Options, {}, Mode.Read), C.Expected) << Mode.Name;
  }
  const TFileOccurrences Found = FindOccurrencesInFile(File, Variants, C.Options);
  EXPECT_EQ(!Found.Items.empty(), C.Expected);
  EXPECT_EQ(Found.Encoding, C.Reading);
}

const std::string Padding(9000, 'x');       // beyond a few windows of every mode
const std::string LongPadding(70000, ' ');  // beyond a block of the matchers

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingTable,
    testing::Values(
        // UTF-8 text is UTF-8 only: the legacy form of 报 (B1 A8) inside the
        // continuation bytes of €籨 does not count.
        TReadingCase{"GB18030 form inside UTF-8", "\xE2\x82\xAC\xE7\xB1\xA8\n", "报", 0, false, TTextEncoding::Plain},
        TReadingCase{"UTF-8 text holds the phrase", "€报\n", "报", 0, true, TTextEncoding::Plain},
        // Not UTF-8, not legacy text: the bytes, as grep -F finds them.
        TReadingCase{"ASCII in a binary",
                     std::string("\0\xC3"
                                 "abcdefgh\0",
                                 11),
                     "abc", 0, true, TTextEncoding::Bytes},
        TReadingCase{"ASCII in Latin-1 text",
                     "caf\xE9"
                     "cole\n",
                     "cole", 0, true, TTextEncoding::Bytes},
        TReadingCase{"ASCII word in Latin-1 text",
                     "caf\xE9"
                     "cole\n",
                     "cole", csoWholeWord, true, TTextEncoding::Bytes},
        // Legacy text: ASCII after a four-byte character or A8 43 is a word.
        TReadingCase{"word after ©", Gb("中文 ©2024\n"), "2024", csoWholeWord, true, TTextEncoding::Legacy},
        TReadingCase{"word after NBSP", Gb("中文\u00A0word\n"), "word", csoWholeWord, true, TTextEncoding::Legacy},
        TReadingCase{"word after –", Gb("中文 2020–2024\n"), "2024", csoWholeWord, true, TTextEncoding::Legacy},
        TReadingCase{"a trail byte is no letter", Gb("中文網"), "W", 0, false, TTextEncoding::Legacy},
        TReadingCase{"legacy phrase in legacy text", Gb("这是中文"), "中文", 0, true, TTextEncoding::Legacy},
        // A match found early in the UTF-8 reading does not count when the
        // file proves to be legacy text at its end (中 in GB18030)...
        TReadingCase{"UTF-8 match taken back at the end", "中文" + Padding + "\xD6\xD0", "中文", 0, false,
                     TTextEncoding::Legacy},
        // ...and the legacy reading then finds what it holds.
        TReadingCase{"legacy match after a late proof", "\xE2\x82\xAC\xE7\xB1\xA8" + Padding + "\xD6\xD0", "报", 0,
                     true, TTextEncoding::Legacy},
        // A late byte that is neither: the bytes, the phrase as typed.
        TReadingCase{"bytes after a late invalid byte", "中文" + Padding + "\xFF", "中文", 0, true,
                     TTextEncoding::Bytes},
        TReadingCase{"bytes: no legacy form", Gb("中文") + Padding + "\xFF", "中文", 0, false, TTextEncoding::Bytes},
        // An ASCII phrase found early in the UTF-8 reading: it counts at once
        // only where every reading finds it, not on a legacy trail byte (中 is
        // E4 B8 AD in UTF-8, AD 57 is one legacy character).
        TReadingCase{"ASCII on a legacy trail, proven late", "\xE4\xB8\xADW" + LongPadding + "\xD6\xD0", "W",
                     csoCaseSensitive, false, TTextEncoding::Legacy},
        TReadingCase{"ASCII on its own, proven late", "\xE4\xB8\xAD\xE6\x96\x87 W" + LongPadding + "\xD6\xD0", "W",
                     csoCaseSensitive | csoWholeWord, true, TTextEncoding::Legacy},
        // Beyond the basic plane: CJK extension B is a letter, Deseret folds.
        TReadingCase{"extension B before a word", "𠮷野家", "野家", csoWholeWord, false, TTextEncoding::Plain},
        TReadingCase{"blank before a word", "𠮷 野家", "野家", csoWholeWord, true, TTextEncoding::Plain},
        TReadingCase{"Deseret folds", "𐐨", "𐐀", 0, true, TTextEncoding::Plain},
        TReadingCase{"Deseret exact", "𐐨", "𐐀", csoCaseSensitive, false, TTextEncoding::Plain},
        TReadingCase{"Deseret folds in legacy text", Gb("中文𐐨"), "𐐀", 0, true, TTextEncoding::Legacy},
        TReadingCase{"extension B in legacy text", Gb("中文𠮷野家"), "野家", csoWholeWord, false,
                     TTextEncoding::Legacy},
        TReadingCase{"empty file", "", "a", 0, false, TTextEncoding::Plain}));

// UTF-16 text folds surrogate pairs whole and takes them whole for the word rule.
TEST(TextReading, Utf16PairsFoldAndCountAsLetters) {
  const auto Utf16 = [](const std::string& Utf8) {
    std::string Out = "\xFF\xFE";
    for (char16_t U : Utf8ToWide(Utf8)) Out += {static_cast<char>(U & 0xFF), static_cast<char>(U >> 8)};
    return Out;
  };
  TTempFolder Folder;
  const std::string Deseret = Folder.Write("d", Utf16("x𐐨y"));
  const std::string Ideographs = Folder.Write("i", Utf16("𠮷野家"));
  EXPECT_TRUE(FileContainsPhrase(Deseret, PrepareVariants("𐐀"), 0));
  EXPECT_FALSE(FileContainsPhrase(Deseret, PrepareVariants("𐐀"), csoCaseSensitive));
  EXPECT_FALSE(FileContainsPhrase(Ideographs, PrepareVariants("野家"), csoWholeWord));
  EXPECT_TRUE(FileContainsPhrase(Ideographs, PrepareVariants("野家"), 0));
}

// The check itself, fed in pieces of every size: a character cut between two
// pieces is whole again.
TEST(TextReading, CheckAgreesWhateverThePieces) {
  struct {
    std::string Bytes;
    TTextReading Expected;
  } const Cases[] = {
      {"plain ASCII", TTextReading::Utf8},
      {"€报 \xF0\x9F\x98\x80", TTextReading::Utf8},
      {"\xED\xA0\x80", TTextReading::Bytes},  // a surrogate is no UTF-8, 80 begins no legacy character
      {"\xC0\xAF", TTextReading::Legacy},     // overlong, but a common legacy character
      {Gb("中文 ©"), TTextReading::Legacy},
      {Gb("©"), TTextReading::Legacy},     // a four-byte character is enough
      {"\xE4\xB8", TTextReading::Legacy},  // UTF-8 cut at the end; E4 B8 is common legacy
      {"\xE4", TTextReading::Bytes},
      {std::string("\xD6\xD0\0", 3), TTextReading::Bytes},  // NUL: no legacy text
      {"caf\xE9"
       "cole",
       TTextReading::Bytes},
      {"\xB8\xE4"
       "ab\xE9"
       "c\xE9"
       "d",
       TTextReading::Bytes},  // fewer common characters than ASCII trails
  };
  for (const TUtf8Check How : {TUtf8Check::Fastest, TUtf8Check::Scalar}) {
    for (const auto& C : Cases) {
      for (size_t Piece = 1; Piece <= C.Bytes.size() + 1; ++Piece) {
        TTextCheck Check(true, true, false, How);
        const auto* P = reinterpret_cast<const uint8_t*>(C.Bytes.data());
        for (size_t I = 0; I < C.Bytes.size(); I += Piece) Check.Feed(P + I, std::min(Piece, C.Bytes.size() - I));
        Check.Finish();
        EXPECT_EQ(Check.Chosen(), C.Expected) << testing::PrintToString(C.Bytes) << " in pieces of " << Piece
                                              << (How == TUtf8Check::Scalar ? ", scalar" : "");
      }
    }
  }
}

// UTF-8 by the definition, one character at a time.
bool ReferenceIsUtf8(const std::string& Text) {
  const auto At = [&Text](size_t I) { return static_cast<uint8_t>(Text[I]); };
  for (size_t I = 0; I < Text.size();) {
    const uint8_t B = At(I);
    const size_t Need = B < 0x80                   ? 1
                        : (B >= 0xC2 && B <= 0xDF) ? 2
                        : (B >= 0xE0 && B <= 0xEF) ? 3
                        : (B >= 0xF0 && B <= 0xF4) ? 4
                                                   : 0;
    if (Need == 0 || I + Need > Text.size()) return false;
    uint32_t C = Need == 1 ? B : B & (0x7F >> Need);
    for (size_t K = 1; K < Need; ++K) {
      if ((At(I + K) & 0xC0) != 0x80) return false;
      C = (C << 6) | (At(I + K) & 0x3F);
    }
    const uint32_t Min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (C < Min[Need] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return false;
    I += Need;
  }
  return true;
}

// The check against the definition on random texts of valid pieces, stray
// bytes and edge sequences, fed in random pieces (blocks of 32 bytes and
// sequences across their ends included).
TEST(TextReading, Utf8CheckAgreesWithTheDefinition) {
  const std::vector<std::string> Pieces = {"a",
                                           "abcdefghijklmnopqrstuvwxyz0123456789",
                                           "\xC2\x80",
                                           "\xDF\xBF",
                                           "\xE0\xA0\x80",
                                           "\xE0\x9F\x80",
                                           "中",
                                           "\xED\x9F\xBF",
                                           "\xED\xA0\x80",
                                           "\xEF\xBF\xBF",
                                           "\xF0\x90\x80\x80",
                                           "\xF0\x8F\xBF\xBF",
                                           "😀",
                                           "\xF4\x8F\xBF\xBF",
                                           "\xF4\x90\x80\x80",
                                           "\xF5\x80\x80\x80",
                                           "\xC0\xAF",
                                           "\xC1\xBF",
                                           "\x80",
                                           "\xBF",
                                           "\xC2",
                                           "\xE4\xB8",
                                           "\xF0\x9F\x98",
                                           "\xFF",
                                           "\xFE",
                                           std::string(40, 'x'),
                                           "é"};
  std::mt19937 Rng(5150u);
  int Valid = 0;
  for (int Round = 0; Round < 4000; ++Round) {
    std::string Text;
    for (int N = std::uniform_int_distribution(0, 30)(Rng); N > 0; --N) {
      // Mostly valid pieces, so that valid texts come up often.
      const size_t Pick = std::uniform_int_distribution<size_t>(0, Pieces.size() - 1)(Rng);
      const bool Bad = Pick >= 16 && Pick <= 25 && std::uniform_int_distribution(0, 30)(Rng) != 0;
      Text += Bad ? std::string("a") : Pieces[Pick];
    }
    const bool Expected = ReferenceIsUtf8(Text);
    Valid += Expected;
    // The vector check and the one a character at a time, fed in the same pieces.
    TTextCheck Fastest(true, false), Scalar(true, false, false, TUtf8Check::Scalar);
    const auto* P = reinterpret_cast<const uint8_t*>(Text.data());
    for (size_t I = 0; I < Text.size();) {
      const size_t Piece = std::min(Text.size() - I, std::uniform_int_distribution<size_t>(1, 80)(Rng));
      Fastest.Feed(P + I, Piece);
      Scalar.Feed(P + I, Piece);
      I += Piece;
    }
    Fastest.Finish();
    Scalar.Finish();
    ASSERT_EQ(Fastest.Utf8(), Expected) << testing::PrintToString(Text);
    ASSERT_EQ(Scalar.Utf8(), Expected) << "scalar: " << testing::PrintToString(Text);
  }
  EXPECT_GT(Valid, 400);
  EXPECT_LT(Valid, 3600);
}

// Random UTF-8 Chinese text searched for every hanzi whose GB18030 bytes both
// lie in A1-BF (their legacy form hides in the continuation bytes of UTF-8
// text): found exactly where the text holds it.
TEST(TextReading, Utf8ChineseCorpusHasNoLegacyFalseMatches) {
  std::vector<std::string> Targets;
  for (int Lead = 0xB0; Lead <= 0xBF; ++Lead) {  // GB2312 hanzi begin at B0
    for (int Trail = 0xA1; Trail <= 0xBF; ++Trail) {
      const std::string Bytes{static_cast<char>(Lead), static_cast<char>(Trail)};
      if (const std::optional<std::string> Utf8 = ConvertCodePage(Bytes, "GB18030", "UTF-8")) Targets.push_back(*Utf8);
    }
  }
  ASSERT_GT(Targets.size(), 400u);
  // Text: the targets, common hanzi, punctuation and ASCII.
  std::vector<std::string> Alphabet = {"的", "是", "了", "在", "中", "文", "，", "。", " ", "\n", "a", "1", "€", "ü"};
  std::mt19937 Rng(20261215u);
  TTempFolder Folder;
  std::vector<std::pair<std::string, std::string>> Files;  // path, text
  for (int F = 0; F < 40; ++F) {
    std::string Text;
    for (int I = 0; I < 1500; ++I) {
      const bool Target = std::uniform_int_distribution(0, 9)(Rng) == 0;
      Text += Target ? Targets[std::uniform_int_distribution<size_t>(0, Targets.size() - 1)(Rng)]
                     : Alphabet[std::uniform_int_distribution<size_t>(0, Alphabet.size() - 1)(Rng)];
    }
    Files.emplace_back(Folder.Write("c" + std::to_string(F), Text), Text);
  }
  int FalseMatches = 0, Missed = 0, Held = 0;
  for (const std::string& Hanzi : Targets) {
    const TStringVariants Variants = PrepareVariants(Hanzi);
    for (const auto& [Path, Text] : Files) {
      const bool Holds = Text.find(Hanzi) != std::string::npos;  // UTF-8: bytes find whole characters
      const bool Found = FileContainsPhrase(Path, Variants, 0);
      FalseMatches += Found && !Holds;
      Missed += Holds && !Found;
      Held += Holds;
    }
  }
  EXPECT_EQ(FalseMatches, 0);
  EXPECT_EQ(Missed, 0);
  EXPECT_GT(Held, 0);
}

// ASCII phrases in binaries, as grep -F finds them: a few programs of the
// system and small fixtures.
TEST(TextReading, AsciiPhrasesInBinariesAgreeWithGrep) {
  if (std::system("grep --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "grep is missing: nothing to agree with";
  TTempFolder Folder;
  std::vector<std::string> Files = {
      Folder.Write("nul", std::string("\0\xC3"
                                      "abcdefgh\0",
                                      11)),
      Folder.Write("latin1",
                   "caf\xE9"
                   "cole ELF usage\n"),
      Folder.Write("trail", std::string("\x81"
                                        "abc\0\xFE"
                                        "GLIBC",
                                        10)),
  };
  for (const char* Program : {"/usr/bin/dd", "/usr/bin/ls", "/usr/bin/cat", "/usr/bin/grep", "/usr/bin/env"}) {
    std::error_code Ec;
    const std::string Copy = Folder.Path() + std::filesystem::path(Program).filename().string();
    if (std::filesystem::copy_file(Program, Copy, Ec)) Files.push_back(Copy);
  }
  const char* const Phrases[] = {"abc", "cole", "GLIBC", "usage", "ELF", "--help", "Copyright", "zq", "main"};
  std::string Names;
  for (const std::string& File : Files) Names += " '" + File + "'";
  int Compared = 0;
  for (const char* Phrase : Phrases) {
    for (const bool Fold : {false, true}) {
      // The files grep lists, one a line.
      const std::string Command =
          std::string("LC_ALL=C grep -laF ") + (Fold ? "-i " : "") + "-- '" + Phrase + "'" + Names;
      std::set<std::string> Listed;
      const std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
      ASSERT_NE(Pipe, nullptr);
      char Line[4096];
      while (std::fgets(Line, sizeof Line, Pipe.get()) != nullptr)
        Listed.insert(std::string(Line, std::strcspn(Line, "\n")));
      for (const std::string& File : Files) {
        EXPECT_EQ(FileContainsPhrase(File, PrepareVariants(Phrase), Fold ? 0 : csoCaseSensitive),
                  Listed.count(File) > 0)
            << Phrase << " in " << File << (Fold ? " ignoring case" : "");
        ++Compared;
      }
    }
  }
  EXPECT_GE(Compared, 3 * 9 * 2);
}

}  // namespace
