// The content matchers against a plain reference search: every occurrence,
// the same folding and word rules, over random texts from small alphabets,
// with tiny blocks so that block boundaries fall at every position.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CharTables.h"
#include "ContentSearch.h"
#include "platform/CodePage.h"

using namespace zelk;

namespace {

enum class TEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Restores the default block size and map threshold when a test ends.
struct TBlockSizeGuard {
  ~TBlockSizeGuard() {
    SetContentBlockSize(0);
    SetContentMapThreshold(DefaultContentMapThreshold);
    SetContentReadWindow(0);
  }
};

// Turns the legacy form off for one test.
struct TNoLegacyGuard {
  TNoLegacyGuard() : FSaved(LegacyCodePage()) { SetLegacyCodePage(""); }
  ~TNoLegacyGuard() { SetLegacyCodePage(FSaved); }
  std::string FSaved;
};

// --- The reference: whole text in memory, every start position tried --------

bool ReferenceBytes(const std::string& Text, const std::string& Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  const uint8_t* Map = (Options & csoCaseSensitive) ? T.AnsiExactMap : T.AnsiFoldMap;
  const auto At = [&Text](size_t I) { return static_cast<uint8_t>(Text[I]); };
  for (size_t S = 0; S + Phrase.size() <= Text.size(); ++S) {
    bool Equal = true;
    for (size_t I = 0; I < Phrase.size() && Equal; ++I) Equal = Map[At(S + I)] == Map[static_cast<uint8_t>(Phrase[I])];
    if (!Equal) continue;
    if (!(Options & csoWholeWord)) return true;
    const uint8_t Prev = S == 0 ? 0 : At(S - 1);
    const size_t E = S + Phrase.size();
    const uint8_t Next = E < Text.size() ? At(E) : 0;
    if (T.AnsiNonWord[Prev] && T.AnsiNonWord[Next]) return true;
  }
  return false;
}

// A UTF-8 text cut into characters from the front; an invalid byte is a
// character of its own (U+FFFD). Value is the character's first UTF-16 unit.
struct TChar {
  size_t Start;
  size_t Length;
  char16_t Value;
};

std::vector<TChar> Characters(const std::string& Text) {
  std::vector<TChar> Out;
  size_t I = 0;
  while (I < Text.size()) {
    const auto B = static_cast<uint8_t>(Text[I]);
    size_t Len = B < 0x80 ? 1 : (B >= 0xC2 && B <= 0xDF) ? 2 : (B >= 0xE0 && B <= 0xEF) ? 3 : (B >= 0xF0 && B <= 0xF4) ? 4 : 0;
    std::u16string Decoded;
    if (Len > 0 && I + Len <= Text.size()) Decoded = Utf8ToWide(Text.substr(I, Len));
    if (Len == 0 || I + Len > Text.size() || Decoded.empty() || Decoded[0] == 0xFFFD ||
        WideToUtf8(Decoded) != Text.substr(I, Len)) {
      Out.push_back({I, 1, 0xFFFD});
      ++I;
      continue;
    }
    Out.push_back({I, Len, Decoded[0]});
    I += Len;
  }
  return Out;
}

bool ReferenceUtf8(const std::string& Text, const std::string& Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  const uint8_t* Map = (Options & csoCaseSensitive) ? T.AnsiExactMap : T.AnsiFoldMap;
  const std::vector<TChar> Chars = Characters(Text);
  for (size_t K = 0; K < Chars.size(); ++K) {
    const size_t S = Chars[K].Start;
    if (S + Phrase.size() > Text.size()) break;
    bool Equal = true;
    for (size_t I = 0; I < Phrase.size() && Equal; ++I)
      Equal = Map[static_cast<uint8_t>(Text[S + I])] == Map[static_cast<uint8_t>(Phrase[I])];
    if (!Equal) continue;
    if (!(Options & csoWholeWord)) return true;
    const char16_t Prev = K == 0 ? 0 : Chars[K - 1].Value;
    char16_t Next = 0;
    const size_t E = S + Phrase.size();
    for (const TChar& C : Chars)
      if (C.Start == E) Next = C.Value;
    if (T.WideNonWord[Prev] && T.WideNonWord[Next]) return true;
  }
  return false;
}

bool ReferenceWide(const std::u16string& Text, const std::u16string& Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  const char16_t* Map = (Options & csoCaseSensitive) ? T.WideExactMap : T.WideFoldMap;
  for (size_t S = 0; S + Phrase.size() <= Text.size(); ++S) {
    bool Equal = true;
    for (size_t I = 0; I < Phrase.size() && Equal; ++I) Equal = Map[Text[S + I]] == Map[Phrase[I]];
    if (!Equal) continue;
    if (!(Options & csoWholeWord)) return true;
    const char16_t Prev = S == 0 ? 0 : Text[S - 1];
    const size_t E = S + Phrase.size();
    const char16_t Next = E < Text.size() ? Text[E] : 0;
    if (T.WideNonWord[Prev] && T.WideNonWord[Next]) return true;
  }
  return false;
}

std::string WideBytes(const std::u16string& Text, bool BigEndian) {
  std::string Out;
  for (char16_t U : Text) {
    const char Lo = static_cast<char>(U & 0xFF), Hi = static_cast<char>(U >> 8);
    Out += BigEndian ? Hi : Lo;
    Out += BigEndian ? Lo : Hi;
  }
  return Out;
}

bool Search(TEncoding Encoding, const std::string& Bytes, const std::string& Phrase8, const std::u16string& Phrase16,
            TContentSearchOptions Options) {
  TMemoryInputStream Stream(Bytes);
  switch (Encoding) {
    case TEncoding::Ansi: return SearchAnsiStream(Stream, Phrase8, Options);
    case TEncoding::Utf8: return SearchUtf8Stream(Stream, Phrase8, Options);
    case TEncoding::Utf16LE: return SearchWideStream(Stream, Phrase16, false, Options);
    case TEncoding::Utf16BE: return SearchWideStream(Stream, Phrase16, true, Options);
  }
  return false;
}

// Pieces texts and phrases are made of: letters in both cases, a letter with
// three case variants in UTF-16 (k, K, KELVIN SIGN), non-ASCII letters that
// fold in UTF-16 only, a CJK letter, a digit, blanks and punctuation.
const std::vector<std::u16string> Pieces = {u"a", u"b", u"A", u"B", u"k", u"K", u"\u212A", u"é", u"É",
                                            u"中", u"1", u" ", u".", u"ab", u"ba"};

std::u16string RandomText(std::mt19937& Rng, int MinPieces, int MaxPieces) {
  std::u16string Out;
  for (int N = std::uniform_int_distribution(MinPieces, MaxPieces)(Rng); N > 0; --N)
    Out += Pieces[std::uniform_int_distribution<size_t>(0, Pieces.size() - 1)(Rng)];
  return Out;
}

class ContentDifferential : public testing::TestWithParam<TEncoding> {};

TEST_P(ContentDifferential, AgreesWithReferenceAtEveryBlockSize) {
  const TEncoding Encoding = GetParam();
  TBlockSizeGuard Guard;
  std::mt19937 Rng(20240601u + static_cast<unsigned>(Encoding));
  const size_t BlockSizes[] = {1, 2, 3, 4, 5, 7, 16, DefaultContentBlockSize};
  int Found = 0, Total = 0;
  for (int Round = 0; Round < 700; ++Round) {
    const std::u16string Text16 = RandomText(Rng, 0, 24);
    const std::u16string Phrase16 = RandomText(Rng, 1, 3);
    const std::string Phrase8 = WideToUtf8(Phrase16);
    std::string Bytes;
    switch (Encoding) {
      case TEncoding::Ansi:
      case TEncoding::Utf8:
        Bytes = WideToUtf8(Text16);
        if (Round % 5 == 0) {  // broken sequences
          const size_t Mid = Bytes.size() / 2;
          Bytes = Bytes.substr(0, Mid) + "\xB8\xE4" + Bytes.substr(Mid);
        }
        break;
      case TEncoding::Utf16LE: Bytes = WideBytes(Text16, false) + (Round % 3 == 0 ? "a" : ""); break;
      case TEncoding::Utf16BE: Bytes = WideBytes(Text16, true) + (Round % 3 == 0 ? "a" : ""); break;
    }
    for (TContentSearchOptions Options = 0; Options < 4; ++Options) {
      bool Expected = false;
      switch (Encoding) {
        case TEncoding::Ansi: Expected = ReferenceBytes(Bytes, Phrase8, Options); break;
        case TEncoding::Utf8: Expected = ReferenceUtf8(Bytes, Phrase8, Options); break;
        case TEncoding::Utf16LE:
        case TEncoding::Utf16BE: Expected = ReferenceWide(Text16, Phrase16, Options); break;
      }
      Found += Expected;
      ++Total;
      for (size_t Block : BlockSizes) {
        SetContentBlockSize(Block);
        ASSERT_EQ(Search(Encoding, Bytes, Phrase8, Phrase16, Options), Expected)
            << "text \"" << WideToUtf8(Text16) << "\" phrase \"" << Phrase8 << "\" options " << int(Options)
            << " block " << Block;
      }
    }
  }
  // The random cases must exercise both answers.
  EXPECT_GT(Found, Total / 10);
  EXPECT_LT(Found, Total - Total / 10);
}

void PrintTo(TEncoding Encoding, std::ostream* Os) {
  static const char* const Names[] = {"Ansi", "Utf8", "Utf16LE", "Utf16BE"};
  *Os << Names[static_cast<int>(Encoding)];
}

std::string EncodingName(const testing::TestParamInfo<TEncoding>& Info) { return testing::PrintToString(Info.param); }

INSTANTIATE_TEST_SUITE_P(Encodings, ContentDifferential,
                         testing::Values(TEncoding::Ansi, TEncoding::Utf8, TEncoding::Utf16LE, TEncoding::Utf16BE),
                         EncodingName);

// The whole way through FileContainsPhrase: the mark picks the matcher, and
// the file is read in blocks or mapped. The legacy form is off here, so that
// only the forms the reference knows are searched.
enum class TFileKind { NoMark, Utf8Mark, Utf16LEMark, Utf16BEMark };

void PrintTo(TFileKind Kind, std::ostream* Os) {
  static const char* const Names[] = {"NoMark", "Utf8Mark", "Utf16LEMark", "Utf16BEMark"};
  *Os << Names[static_cast<int>(Kind)];
}

std::string FileKindName(const testing::TestParamInfo<TFileKind>& Info) { return testing::PrintToString(Info.param); }

class FileDifferential : public testing::TestWithParam<TFileKind> {};

TEST_P(FileDifferential, AgreesWithReferenceReadOrMapped) {
  const TFileKind Kind = GetParam();
  TBlockSizeGuard Guard;
  TNoLegacyGuard NoLegacy;
  std::string Template = (std::filesystem::temp_directory_path() / "zelk-diff-XXXXXX").string();
  const int Fd = mkstemp(Template.data());
  ASSERT_GE(Fd, 0);
  close(Fd);
  struct TRemove {
    std::string Path;
    ~TRemove() { std::filesystem::remove(Path); }
  } Remove{Template};
  std::mt19937 Rng(777u + static_cast<unsigned>(Kind));
  for (int Round = 0; Round < 150; ++Round) {
    const std::u16string Text16 = RandomText(Rng, 0, 24);
    const std::u16string Phrase16 = RandomText(Rng, 1, 3);
    const std::string Phrase8 = WideToUtf8(Phrase16);
    std::string Bytes;
    switch (Kind) {
      case TFileKind::NoMark: Bytes = WideToUtf8(Text16); break;
      case TFileKind::Utf8Mark: Bytes = "\xEF\xBB\xBF" + WideToUtf8(Text16); break;
      case TFileKind::Utf16LEMark: Bytes = "\xFF\xFE" + WideBytes(Text16, false); break;
      case TFileKind::Utf16BEMark: Bytes = "\xFE\xFF" + WideBytes(Text16, true); break;
    }
    std::ofstream(Template, std::ios::binary | std::ios::trunc) << Bytes;
    const TStringVariants Variants = PrepareVariants(Phrase8);
    for (TContentSearchOptions Options = 0; Options < 4; ++Options) {
      const bool Expected = (Kind == TFileKind::Utf16LEMark || Kind == TFileKind::Utf16BEMark)
                                ? ReferenceWide(Text16, Phrase16, Options)
                                : ReferenceUtf8(WideToUtf8(Text16), Phrase8, Options);
      // Mapped, then read in windows of the default size and of a few bytes
      // (so an occurrence straddles two windows).
      for (auto [Threshold, Window] : {std::pair{size_t{0}, size_t{0}}, std::pair{SIZE_MAX, size_t{0}},
                                       std::pair{SIZE_MAX, size_t{4}}, std::pair{SIZE_MAX, size_t{7}}}) {
        SetContentMapThreshold(Threshold);
        SetContentReadWindow(Window);
        for (size_t Block : {size_t{1}, size_t{3}, DefaultContentBlockSize}) {
          SetContentBlockSize(Block);
          ASSERT_EQ(FileContainsPhrase(Template, Variants, Options), Expected)
              << "text \"" << WideToUtf8(Text16) << "\" phrase \"" << Phrase8 << "\" options " << int(Options)
              << " block " << Block << (Threshold == 0 ? " mapped" : " read, window ") << Window;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileDifferential,
                         testing::Values(TFileKind::NoMark, TFileKind::Utf8Mark, TFileKind::Utf16LEMark,
                                         TFileKind::Utf16BEMark),
                         FileKindName);

struct TContentCase {
  const char* Text;
  const char* Phrase;
  TContentSearchOptions Options;
  bool Expected;
};

void PrintTo(const TContentCase& C, std::ostream* Os) {
  *Os << C.Phrase << " in " << C.Text << " options " << int(C.Options);
}

class ContentTable : public testing::TestWithParam<TContentCase> {};

// Each case in every encoding.
TEST_P(ContentTable, InEveryEncoding) {
  const TContentCase& C = GetParam();
  const std::u16string Text16 = Utf8ToWide(C.Text), Phrase16 = Utf8ToWide(C.Phrase);
  EXPECT_EQ(Search(TEncoding::Ansi, C.Text, C.Phrase, Phrase16, C.Options), C.Expected) << "ANSI";
  EXPECT_EQ(Search(TEncoding::Utf8, C.Text, C.Phrase, Phrase16, C.Options), C.Expected) << "UTF-8";
  EXPECT_EQ(Search(TEncoding::Utf16LE, WideBytes(Text16, false), C.Phrase, Phrase16, C.Options), C.Expected) << "LE";
  EXPECT_EQ(Search(TEncoding::Utf16BE, WideBytes(Text16, true), C.Phrase, Phrase16, C.Options), C.Expected) << "BE";
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentTable,
                         testing::Values(TContentCase{"xab", "ab", 0, true},
                                         TContentCase{"aab", "ab", 0, true},  // starts inside a partial match
                                         TContentCase{"ababc", "abc", 0, true},
                                         TContentCase{"say HELLO", "Hello", 0, true},
                                         TContentCase{"say HELLO", "Hello", csoCaseSensitive, false},
                                         TContentCase{"a cat.", "cat", csoWholeWord, true},
                                         TContentCase{"cat", "cat", csoWholeWord, true},
                                         TContentCase{"concat", "cat", csoWholeWord, false},
                                         TContentCase{"cats", "cat", csoWholeWord, false},
                                         TContentCase{"cats cat", "cat", csoWholeWord, true},
                                         TContentCase{"xcat cat", "cat", csoWholeWord, true},
                                         TContentCase{"", "a", 0, false},
                                         TContentCase{"a", "a", csoWholeWord, true}));

TEST(Utf8Matcher, AsciiAfterAMultiByteCharacterStartsAMatch) {
  for (TContentSearchOptions Options : {0, 2}) {
    TMemoryInputStream Stream("中abc");
    EXPECT_EQ(SearchUtf8Stream(Stream, "abc", Options), Options == 0) << int(Options);  // 中 is a letter
  }
  TMemoryInputStream Stream("中 abc。");
  EXPECT_TRUE(SearchUtf8Stream(Stream, "abc", csoWholeWord));
}

TEST(Utf8CharToWide, FirstUnitOrReplacement) {
  EXPECT_EQ(Utf8CharToWide("", 0), 0);
  EXPECT_EQ(Utf8CharToWide("a", 1), u'a');
  EXPECT_EQ(Utf8CharToWide("中", 3), u'中');
  EXPECT_EQ(Utf8CharToWide("\xE4\xB8", 2), 0xFFFD);
  EXPECT_EQ(Utf8CharToWide("\xF0\x9F\x98\x80", 4), 0xD83D);
  EXPECT_EQ(Utf8CharToWide("\xC0\x80", 2), 0xFFFD);  // overlong
}

// A stream of endless 'a's that counts its reads.
class TEndlessStream final : public TInputStream {
public:
  size_t Read(void* Buffer, size_t Count) override {
    ++Reads;
    std::memset(Buffer, 'a', Count);
    return Count;
  }
  int Reads = 0;
};

TEST(ContentMatchers, StopWithinABlockOfAnAbort) {
  for (int Matcher = 0; Matcher < 3; ++Matcher) {
    TEndlessStream Stream;
    std::atomic<bool> Stop{false};
    const TAbortTest Abort([&] {
      if (Stream.Reads == 5) Stop = true;
      return Stop.load();
    });
    bool Found = true;
    switch (Matcher) {
      case 0: Found = SearchAnsiStream(Stream, "b", 0, Abort); break;
      case 1: Found = SearchUtf8Stream(Stream, "b", 0, Abort); break;
      case 2: Found = SearchWideStream(Stream, u"b", false, 0, Abort); break;
    }
    EXPECT_FALSE(Found);
    EXPECT_EQ(Stream.Reads, 5) << Matcher;
  }
  std::atomic<bool> Stopped{true};
  TMemoryInputStream Stream("needle");
  EXPECT_FALSE(SearchAnsiStream(Stream, "needle", 0, TAbortTest(&Stopped)));
}

}  // namespace
