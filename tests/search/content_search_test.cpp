// The content matchers against a plain reference search: every occurrence,
// the same folding and word rules, over random texts from small alphabets,
// with tiny blocks so that block boundaries fall at every position.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/CharClass.h"
#else
#include <unicode/uchar.h>
#endif

#include "search/ContentOccurrences.h"
#include "search/ContentScanners.h"
#include "search/ContentSearch.h"
#include "platform/CodePage.h"

using namespace zelk;

namespace {

enum class TEncoding { Ansi, Utf8, Utf16LE, Utf16BE, Legacy };

// --- The references' own fold and word rule --------------------------------

// The references fold and classify characters on their own, never with the
// engine's tables (CharTables), so that a wrong entry there makes them
// disagree: the characters the random texts are made of (Pieces below) from
// a table written here from the Unicode character data, any other one (a
// broken sequence makes all kinds) from ICU (on Windows, which has no ICU,
// from the platform's character classes). The fold is Unicode simple case
// folding, except that no character outside ASCII folds to an ASCII one
// (KELVIN SIGN stays apart from k); CJK ideographs are letters.
struct TReferenceChar {
  char32_t Code;
  char32_t Folded;
  bool Word;  // a letter or digit
};
constexpr TReferenceChar ReferenceChars[] = {
    {U'\u00E9', U'\u00E9', true},   // é
    {U'\u00C9', U'\u00E9', true},   // É
    {U'\u03C3', U'\u03C3', true},   // σ
    {U'\u03A3', U'\u03C3', true},   // Σ
    {U'\u03C2', U'\u03C3', true},   // final ς
    {U'\u212A', U'\u212A', true},   // KELVIN SIGN
    {U'\u4E2D', U'\u4E2D', true},   // 中
    {U'\u7DB2', U'\u7DB2', true},   // 網
    {U'\u7DD2', U'\u7DD2', true},   // 緒
    {U'\u7238', U'\u7238', true},   // 爸
    {U'\u65B0', U'\u65B0', true},   // 新
    {U'\uFF0C', U'\uFF0C', false},  // ideographic comma
    {U'\uFFFD', U'\uFFFD', false},  // what an invalid byte decodes to
};

// Codes from InvalidCode on stand for bytes that are no character: they fold
// to themselves and are never letters.
constexpr char32_t FirstNonCharacterCode = 0x110000;

// The entry of C in ReferenceChars, else one from the character data.
TReferenceChar ReferenceChar(char32_t C) {
  for (const TReferenceChar& R : ReferenceChars)
    if (R.Code == C) return R;
#ifdef _WIN32
  const char32_t Folded = FoldChar(C);
  const bool Word = IsLetterOrDigit(C);
#else
  const auto Folded = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(C), U_FOLD_CASE_DEFAULT));
  const bool Word = u_isalnum(static_cast<UChar32>(C)) != 0;
#endif
  return {C, Folded < 0x80 ? C : Folded, Word};
}

char32_t ReferenceFold(char32_t C) {
  if (C >= FirstNonCharacterCode) return C;
  if (C < 0x80) return (C >= 'A' && C <= 'Z') ? C + ('a' - 'A') : C;
  return ReferenceChar(C).Folded;
}

bool ReferenceNonWord(char32_t C) {
  if (C < 0x80) return !((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'));
  return !ReferenceChar(C).Word;
}

// The bytes of a UTF-8 locale's narrow code page: only A-Z fold, only ASCII
// letters and digits are word characters.
uint8_t ReferenceByteFold(uint8_t B) { return (B >= 'A' && B <= 'Z') ? B + ('a' - 'A') : B; }
bool ReferenceByteNonWord(uint8_t B) { return B >= 0x80 || ReferenceNonWord(B); }

// --- The reference: whole text in memory, every start position tried --------

// Each reference lists every occurrence as [first byte, end) of the text; the
// yes-or-no answer is whether there is one.
using TSpans = std::vector<std::pair<uint64_t, uint64_t>>;

TSpans ReferenceBytesAll(const std::string& Text, const std::string& Phrase, TContentSearchOptions Options) {
  const bool Exact = (Options & csoCaseSensitive) != 0;
  const auto Map = [Exact](uint8_t B) { return Exact ? B : ReferenceByteFold(B); };
  const auto At = [&Text](size_t I) { return static_cast<uint8_t>(Text[I]); };
  TSpans Out;
  for (size_t S = 0; S + Phrase.size() <= Text.size(); ++S) {
    bool Equal = true;
    for (size_t I = 0; I < Phrase.size() && Equal; ++I) Equal = Map(At(S + I)) == Map(static_cast<uint8_t>(Phrase[I]));
    if (!Equal) continue;
    const uint8_t Prev = S == 0 ? 0 : At(S - 1);
    const size_t E = S + Phrase.size();
    const uint8_t Next = E < Text.size() ? At(E) : 0;
    if (!(Options & csoWholeWord) || (ReferenceByteNonWord(Prev) && ReferenceByteNonWord(Next))) Out.emplace_back(S, E);
  }
  return Out;
}

// A text cut into characters from the front. Code is the character's code
// point, InvalidCode + the byte for a byte that begins no character (an
// invalid byte is a character of its own), LegacyCode + the bytes for a two-
// or four-byte legacy character that stands for none. Value is the first UTF-16 unit of the
// character decoded, for the word rule (U+FFFD for an invalid byte).
struct TChar {
  size_t Start;
  size_t Length;
  uint32_t Code;
  char16_t Value;
};
constexpr uint32_t InvalidCode = 0x110000;
constexpr uint64_t LegacyCode = 0x200000;

std::vector<TChar> Characters(const std::string& Text) {
  std::vector<TChar> Out;
  size_t I = 0;
  while (I < Text.size()) {
    const auto B = static_cast<uint8_t>(Text[I]);
    size_t Len = B < 0x80                   ? 1
                 : (B >= 0xC2 && B <= 0xDF) ? 2
                 : (B >= 0xE0 && B <= 0xEF) ? 3
                 : (B >= 0xF0 && B <= 0xF4) ? 4
                                            : 0;
    std::u16string Decoded;
    if (Len > 0 && I + Len <= Text.size()) Decoded = Utf8ToWide(Text.substr(I, Len));
    if (Len == 0 || I + Len > Text.size() || Decoded.empty() || Decoded[0] == 0xFFFD ||
        WideToUtf8(Decoded) != Text.substr(I, Len)) {
      Out.push_back({I, 1, InvalidCode + B, 0xFFFD});
      ++I;
      continue;
    }
    const uint32_t Code =
        Decoded.size() == 2 ? 0x10000 + ((Decoded[0] - 0xD800u) << 10) + (Decoded[1] - 0xDC00u) : Decoded[0];
    Out.push_back({I, Len, Code, Decoded[0]});
    I += Len;
  }
  return Out;
}

// GB18030 text: a byte below 0x80; a lead 81-FE with a trail 40-7E or 80-FE;
// a lead, a digit, a lead and a digit; anything else is one invalid byte.
std::vector<TChar> LegacyCharacters(const std::string& Text) {
  const auto At = [&Text](size_t I) { return I < Text.size() ? static_cast<uint8_t>(Text[I]) : 0; };
  const auto InRange = [](uint8_t B, uint8_t Low, uint8_t High) { return B >= Low && B <= High; };
  std::vector<TChar> Out;
  for (size_t I = 0; I < Text.size();) {
    const uint8_t B = At(I);
    size_t Len = 1;
    if (InRange(B, 0x81, 0xFE) && I + 1 < Text.size()) {
      if (InRange(At(I + 1), 0x40, 0x7E) || InRange(At(I + 1), 0x80, 0xFE))
        Len = 2;
      else if (I + 3 < Text.size() && InRange(At(I + 1), 0x30, 0x39) && InRange(At(I + 2), 0x81, 0xFE) &&
               InRange(At(I + 3), 0x30, 0x39))
        Len = 4;
    }
    if (Len == 1) {
      Out.push_back({I, 1, B < 0x80 ? B : InvalidCode + B, B < 0x80 ? char16_t{B} : char16_t{0xFFFD}});
    } else {
      uint64_t Code = 0;
      for (size_t K = 0; K < Len; ++K) Code = (Code << 8) | At(I + K);
      const std::optional<std::string> Utf8 = ConvertCodePage(Text.substr(I, Len), "GB18030", "UTF-8");
      const std::vector<TChar> Decoded = Utf8 ? Characters(*Utf8) : std::vector<TChar>{};
      if (Decoded.size() == 1)
        Out.push_back({I, Len, Decoded[0].Code, Decoded[0].Value});
      else
        Out.push_back({I, Len, static_cast<uint32_t>(LegacyCode + Code), 0xFFFD});
    }
    I += Len;
  }
  return Out;
}

// Whole characters compared through Fold; the word rule on the characters
// around an occurrence.
template <typename TFold>
TSpans ReferenceCharsAll(const std::vector<TChar>& Text, const std::vector<TChar>& Phrase, TFold&& Fold,
                         TContentSearchOptions Options) {
  TSpans Out;
  for (size_t K = 0; K + Phrase.size() <= Text.size(); ++K) {
    bool Equal = true;
    for (size_t I = 0; I < Phrase.size() && Equal; ++I) Equal = Fold(Text[K + I].Code) == Fold(Phrase[I].Code);
    if (!Equal) continue;
    const char16_t Prev = K == 0 ? 0 : Text[K - 1].Value;
    const char16_t Next = K + Phrase.size() < Text.size() ? Text[K + Phrase.size()].Value : 0;
    if (!(Options & csoWholeWord) || (ReferenceNonWord(Prev) && ReferenceNonWord(Next))) {
      const TChar& Last = Text[K + Phrase.size() - 1];
      Out.emplace_back(Text[K].Start, Last.Start + Last.Length);
    }
  }
  return Out;
}

// UTF-8: whole characters folded by ReferenceFold.
TSpans ReferenceUtf8All(const std::string& Text, const std::string& Phrase, TContentSearchOptions Options) {
  const bool Exact = (Options & csoCaseSensitive) != 0;
  return ReferenceCharsAll(
      Characters(Text), Characters(Phrase), [&](uint32_t C) { return Exact ? C : ReferenceFold(C); }, Options);
}

// Legacy: the characters decoded, folded as in UTF-8.
TSpans ReferenceLegacyAll(const std::string& Text, const std::string& Phrase, TContentSearchOptions Options) {
  const bool Exact = (Options & csoCaseSensitive) != 0;
  return ReferenceCharsAll(
      LegacyCharacters(Text), LegacyCharacters(Phrase), [&](uint32_t C) { return Exact ? C : ReferenceFold(C); },
      Options);
}

bool IsUtf8(const std::string& Text) {
  const std::vector<TChar> Chars = Characters(Text);
  return std::none_of(Chars.begin(), Chars.end(), [](const TChar& C) { return C.Code >= InvalidCode; });
}

// The reading of a text without a mark: valid UTF-8; else legacy text (no
// invalid byte, no NUL, a common two-byte character (both bytes A1-FE) or a
// four-byte one, and no fewer common ones than two-byte ones with an ASCII
// second byte); else the bytes.
TTextEncoding ReadingOf(const std::string& Text) {
  if (IsUtf8(Text)) return TTextEncoding::Plain;
  size_t Common = 0, AsciiTrail = 0, Four = 0;
  for (const TChar& C : LegacyCharacters(Text)) {
    const auto Lead = static_cast<uint8_t>(Text[C.Start]);
    if (C.Length == 1 && (Lead >= 0x80 || Lead == 0)) return TTextEncoding::Bytes;
    if (C.Length == 4) ++Four;
    if (C.Length != 2) continue;
    const auto Second = static_cast<uint8_t>(Text[C.Start + 1]);
    if (Second < 0x80)
      ++AsciiTrail;
    else if (Lead >= 0xA1 && Second >= 0xA1)
      ++Common;
  }
  return Common + Four > 0 && Common >= AsciiTrail ? TTextEncoding::Legacy : TTextEncoding::Bytes;
}

std::string ToLegacy(const std::string& Utf8) { return ConvertCodePage(Utf8, "UTF-8", "GB18030").value(); }

// Whether the system converts to GB18030 beyond its two-byte part (wine has
// only code page 936 for it): the legacy cases need it.
bool HasFullGb18030() { return ConvertCodePage("\u00C9\u212A", "UTF-8", "GB18030").has_value(); }
constexpr const char* NoGb18030 = "the system has no full GB18030 (wine): legacy-text cases left out";

// UTF-16: units; the spans in bytes.
TSpans ReferenceWideAll(const std::u16string& Text, const std::u16string& Phrase, TContentSearchOptions Options) {
  const bool Exact = (Options & csoCaseSensitive) != 0;
  const auto Map = [Exact](char16_t U) { return Exact ? char32_t{U} : ReferenceFold(U); };
  TSpans Out;
  for (size_t S = 0; S + Phrase.size() <= Text.size(); ++S) {
    bool Equal = true;
    for (size_t I = 0; I < Phrase.size() && Equal; ++I) Equal = Map(Text[S + I]) == Map(Phrase[I]);
    if (!Equal) continue;
    const char16_t Prev = S == 0 ? 0 : Text[S - 1];
    const size_t E = S + Phrase.size();
    const char16_t Next = E < Text.size() ? Text[E] : 0;
    if (!(Options & csoWholeWord) || (ReferenceNonWord(Prev) && ReferenceNonWord(Next))) Out.emplace_back(2 * S, 2 * E);
  }
  return Out;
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

// Block: the block size of the matchers.
bool Search(TEncoding Encoding, const std::string& Bytes, const std::string& Phrase8, const std::u16string& Phrase16,
            TContentSearchOptions Options, size_t Block = DefaultContentBlockSize) {
  TMemoryInputStream Stream(Bytes);
  const TContentReadOptions Read{.BlockSize = Block};
  switch (Encoding) {
    case TEncoding::Ansi: return SearchAnsiStream(Stream, Phrase8, Options, {}, Read);
    case TEncoding::Utf8: return SearchUtf8Stream(Stream, Phrase8, Options, {}, Read);
    case TEncoding::Utf16LE: return SearchWideStream(Stream, Phrase16, false, Options, {}, Read);
    case TEncoding::Utf16BE: return SearchWideStream(Stream, Phrase16, true, Options, {}, Read);
    case TEncoding::Legacy: return SearchLegacyStream(Stream, Phrase8, DefaultLegacyCodePage(), Options, {}, Read);
  }
  return false;
}

// Every occurrence, as FindOccurrencesInStream lists it.
TSpans Occurrences(TEncoding Encoding, const std::string& Bytes, const std::string& Phrase8,
                   const std::u16string& Phrase16, TContentSearchOptions Options, size_t MaxCount = SIZE_MAX,
                   size_t Block = DefaultContentBlockSize) {
  TStringVariants Variants;
  Variants.Ansi = Variants.Utf8 = Variants.Legacy = Phrase8;
  Variants.Wide = Phrase16;
  TTextEncoding As = TTextEncoding::Utf8;
  switch (Encoding) {
    case TEncoding::Ansi: As = TTextEncoding::Plain; break;
    case TEncoding::Utf8: As = TTextEncoding::Utf8; break;
    case TEncoding::Utf16LE: As = TTextEncoding::Utf16LE; break;
    case TEncoding::Utf16BE: As = TTextEncoding::Utf16BE; break;
    case TEncoding::Legacy: As = TTextEncoding::Legacy; break;
  }
  TMemoryInputStream Stream(Bytes);
  std::vector<TOccurrence> Found;
  FindOccurrencesInStream(Stream, As, Variants, Options, MaxCount, Found, {}, {.BlockSize = Block});
  TSpans Out;
  for (const TOccurrence& O : Found) Out.emplace_back(O.Offset, O.Offset + O.Length);
  return Out;
}

// Pieces texts and phrases are made of: letters in both cases, KELVIN SIGN
// (which stays apart from k), non-ASCII letters that fold (é, É; σ, Σ and the
// final ς), CJK letters, among them pairs whose legacy forms differ only in a
// trail byte that looks like a letter (網 BE 57, 緒 BE 77) and a pair whose
// legacy forms hold another one's inside (爸新 B0 D6 D0 C2 holds 中 D6 D0),
// a digit, blanks and punctuation (the ideographic comma too).
const std::vector<std::u16string> Pieces = {u"a", u"b", u"A", u"B",  u"k",  u"K",  u"\u212A", u"é",
                                            u"É", u"σ", u"Σ", u"ς",  u"中", u"網", u"緒",     u"爸新",
                                            u"1", u" ", u".", u"，", u"ab", u"ba"};

std::u16string RandomText(std::mt19937& Rng, int MinPieces, int MaxPieces) {
  std::u16string Out;
  for (int N = std::uniform_int_distribution(MinPieces, MaxPieces)(Rng); N > 0; --N)
    Out += Pieces[std::uniform_int_distribution<size_t>(0, Pieces.size() - 1)(Rng)];
  return Out;
}

// A phrase of one to three pieces, or every other time a stretch of the
// text, so that both answers come up often.
std::u16string RandomPhrase(std::mt19937& Rng, const std::u16string& Text, int Round) {
  if (Round % 2 == 0 || Text.empty()) return RandomText(Rng, 1, 3);
  const size_t At = std::uniform_int_distribution<size_t>(0, Text.size() - 1)(Rng);
  return Text.substr(At, std::uniform_int_distribution<size_t>(1, 4)(Rng));
}

class ContentDifferential : public testing::TestWithParam<TEncoding> {};

TEST_P(ContentDifferential, AgreesWithReferenceAtEveryBlockSize) {
  const TEncoding Encoding = GetParam();
  if (Encoding == TEncoding::Legacy && !HasFullGb18030()) GTEST_SKIP() << NoGb18030;
  std::mt19937 Rng(20240601u + static_cast<unsigned>(Encoding));
  const size_t BlockSizes[] = {1, 2, 3, 4, 5, 7, 16, DefaultContentBlockSize};
  int Found = 0, Total = 0;
  for (int Round = 0; Round < 700; ++Round) {
    const std::u16string Text16 = RandomText(Rng, 0, 24);
    const std::u16string Phrase16 = RandomPhrase(Rng, Text16, Round);
    std::string Phrase8 = WideToUtf8(Phrase16);
    std::string Bytes;
    switch (Encoding) {
      case TEncoding::Ansi:
      case TEncoding::Utf8:
      case TEncoding::Legacy:
        Bytes = WideToUtf8(Text16);
        if (Encoding == TEncoding::Legacy) {
          Bytes = ToLegacy(Bytes);
          Phrase8 = ToLegacy(Phrase8);
        }
        if (Round % 5 == 0) {  // broken sequences
          const size_t Mid = Bytes.size() / 2;
          Bytes = Bytes.substr(0, Mid) + "\xB8\xE4" + Bytes.substr(Mid);
        }
        break;
      case TEncoding::Utf16LE: Bytes = WideBytes(Text16, false) + (Round % 3 == 0 ? "a" : ""); break;
      case TEncoding::Utf16BE: Bytes = WideBytes(Text16, true) + (Round % 3 == 0 ? "a" : ""); break;
    }
    for (TContentSearchOptions Options = 0; Options < 4; ++Options) {
      TSpans Spans;
      switch (Encoding) {
        case TEncoding::Ansi: Spans = ReferenceBytesAll(Bytes, Phrase8, Options); break;
        case TEncoding::Utf8: Spans = ReferenceUtf8All(Bytes, Phrase8, Options); break;
        case TEncoding::Utf16LE:
        case TEncoding::Utf16BE: Spans = ReferenceWideAll(Text16, Phrase16, Options); break;
        case TEncoding::Legacy: Spans = ReferenceLegacyAll(Bytes, Phrase8, Options); break;
      }
      const bool Expected = !Spans.empty();
      Found += Expected;
      ++Total;
      for (size_t Block : BlockSizes) {
        ASSERT_EQ(Search(Encoding, Bytes, Phrase8, Phrase16, Options, Block), Expected)
            << "text \"" << WideToUtf8(Text16) << "\" phrase \"" << Phrase8 << "\" options " << int(Options)
            << " block " << Block;
        if (Encoding == TEncoding::Ansi) continue;  // no file of a UTF-8 locale is read so
        ASSERT_EQ(Occurrences(Encoding, Bytes, Phrase8, Phrase16, Options, SIZE_MAX, Block), Spans)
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
  static const char* const Names[] = {"Ansi", "Utf8", "Utf16LE", "Utf16BE", "Legacy"};
  *Os << Names[static_cast<int>(Encoding)];
}

std::string EncodingName(const testing::TestParamInfo<TEncoding>& Info) { return testing::PrintToString(Info.param); }

INSTANTIATE_TEST_SUITE_P(Encodings, ContentDifferential,
                         testing::Values(TEncoding::Ansi, TEncoding::Utf8, TEncoding::Utf16LE, TEncoding::Utf16BE,
                                         TEncoding::Legacy),
                         EncodingName);

// The whole way through FileContainsPhrase: the mark picks the matcher, and
// the file is read at once or in windows. The legacy form is off, except for
// legacy text, which is searched for the phrase as typed and its legacy form.
enum class TFileKind { NoMark, Utf8Mark, Utf16LEMark, Utf16BEMark, LegacyText };

void PrintTo(TFileKind Kind, std::ostream* Os) {
  static const char* const Names[] = {"NoMark", "Utf8Mark", "Utf16LEMark", "Utf16BEMark", "LegacyText"};
  *Os << Names[static_cast<int>(Kind)];
}

std::string FileKindName(const testing::TestParamInfo<TFileKind>& Info) { return testing::PrintToString(Info.param); }

class FileDifferential : public testing::TestWithParam<TFileKind> {};

TEST_P(FileDifferential, AgreesWithReferenceReadAtOnceOrInWindows) {
  const TFileKind Kind = GetParam();
  if (Kind == TFileKind::LegacyText && !HasFullGb18030()) GTEST_SKIP() << NoGb18030;
  // The legacy form is off except for legacy text.
  const std::string LegacyCodePage = Kind == TFileKind::LegacyText ? DefaultLegacyCodePage() : "";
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
    const std::u16string Phrase16 = RandomPhrase(Rng, Text16, Round);
    const std::string Phrase8 = WideToUtf8(Phrase16);
    std::string Bytes;
    switch (Kind) {
      case TFileKind::NoMark: Bytes = WideToUtf8(Text16); break;
      case TFileKind::Utf8Mark: Bytes = "\xEF\xBB\xBF" + WideToUtf8(Text16); break;
      case TFileKind::Utf16LEMark: Bytes = "\xFF\xFE" + WideBytes(Text16, false); break;
      case TFileKind::Utf16BEMark: Bytes = "\xFE\xFF" + WideBytes(Text16, true); break;
      case TFileKind::LegacyText: Bytes = ToLegacy(WideToUtf8(Text16)); break;
    }
    std::ofstream(Template, std::ios::binary | std::ios::trunc) << Bytes;
    const TStringVariants Variants = PrepareVariants(Phrase8, LegacyCodePage);
    for (TContentSearchOptions Options = 0; Options < 4; ++Options) {
      // The occurrences in the encoding the file is read in, from the file's start.
      TSpans Spans;
      TTextEncoding Encoding = TTextEncoding::Plain;
      uint64_t Mark = 0;
      switch (Kind) {
        case TFileKind::NoMark: Spans = ReferenceUtf8All(Bytes, Phrase8, Options); break;
        case TFileKind::Utf8Mark:
          Spans = ReferenceUtf8All(WideToUtf8(Text16), Phrase8, Options);
          Encoding = TTextEncoding::Utf8;
          Mark = 3;
          break;
        case TFileKind::Utf16LEMark:
        case TFileKind::Utf16BEMark:
          Spans = ReferenceWideAll(Text16, Phrase16, Options);
          Encoding = Kind == TFileKind::Utf16LEMark ? TTextEncoding::Utf16LE : TTextEncoding::Utf16BE;
          Mark = 2;
          break;
        case TFileKind::LegacyText:
          // One reading, chosen from the whole text.
          Encoding = ReadingOf(Bytes);
          if (Encoding == TTextEncoding::Plain)
            Spans = ReferenceUtf8All(Bytes, Phrase8, Options);
          else if (Encoding == TTextEncoding::Legacy)
            Spans = ReferenceLegacyAll(Bytes, Variants.Legacy.empty() ? Phrase8 : Variants.Legacy, Options);
          else
            Spans = ReferenceBytesAll(Bytes, Phrase8, Options);
          break;
      }
      const bool Expected = !Spans.empty();
      for (auto& [Start, End] : Spans) Start += Mark, End += Mark;
      const TFileOccurrences Occurrences = FindOccurrencesInFile(Template, Variants, Options);
      TSpans Listed;
      for (const TOccurrence& O : Occurrences.Items) Listed.emplace_back(O.Offset, O.Offset + O.Length);
      ASSERT_EQ(Listed, Spans) << "text \"" << WideToUtf8(Text16) << "\" phrase \"" << Phrase8 << "\" options "
                               << int(Options);
      EXPECT_EQ(Occurrences.Encoding, Encoding);
      EXPECT_EQ(Occurrences.TextOffset, Mark);
      EXPECT_TRUE(Occurrences.Complete);
      // Read in windows of a few bytes (a window end anywhere in the text),
      // read at once.
      const struct {
        size_t Window;
        const char* Name;
      } Modes[] = {{5, "read in windows"}, {DefaultContentReadWindow, "read"}};
      for (const auto& Mode : Modes) {
        for (size_t Block : {size_t{1}, size_t{3}, DefaultContentBlockSize}) {
          const TContentReadOptions Read{.BlockSize = Block, .ReadWindow = Mode.Window};
          ASSERT_EQ(FileContainsPhrase(Template, Variants, Options, {}, Read), Expected)
              << "text \"" << WideToUtf8(Text16) << "\" phrase \"" << Phrase8 << "\" options " << int(Options)
              << " block " << Block << " " << Mode.Name;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileDifferential,
                         testing::Values(TFileKind::NoMark, TFileKind::Utf8Mark, TFileKind::Utf16LEMark,
                                         TFileKind::Utf16BEMark, TFileKind::LegacyText),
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

bool IsAscii(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// Each case in every encoding, with blocks of one byte and of the default
// size; the ANSI matcher of a single-byte locale only for ASCII cases.
TEST_P(ContentTable, InEveryEncoding) {
  const TContentCase& C = GetParam();
  const std::u16string Text16 = Utf8ToWide(C.Text), Phrase16 = Utf8ToWide(C.Phrase);
  for (size_t Block : {size_t{1}, DefaultContentBlockSize}) {
    if (IsAscii(C.Text) && IsAscii(C.Phrase)) {
      EXPECT_EQ(Search(TEncoding::Ansi, C.Text, C.Phrase, Phrase16, C.Options, Block), C.Expected) << "ANSI";
    }
    EXPECT_EQ(Search(TEncoding::Utf8, C.Text, C.Phrase, Phrase16, C.Options, Block), C.Expected) << "UTF-8";
    EXPECT_EQ(Search(TEncoding::Utf16LE, WideBytes(Text16, false), C.Phrase, Phrase16, C.Options, Block), C.Expected)
        << "LE";
    EXPECT_EQ(Search(TEncoding::Utf16BE, WideBytes(Text16, true), C.Phrase, Phrase16, C.Options, Block), C.Expected)
        << "BE";
    if (HasFullGb18030()) {
      EXPECT_EQ(Search(TEncoding::Legacy, ToLegacy(C.Text), ToLegacy(C.Phrase), Phrase16, C.Options, Block), C.Expected)
          << "GB18030";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentTable,
    testing::Values(
        TContentCase{"xab", "ab", 0, true}, TContentCase{"aab", "ab", 0, true},  // starts inside a partial match
        TContentCase{"ababc", "abc", 0, true}, TContentCase{"say HELLO", "Hello", 0, true},
        TContentCase{"say HELLO", "Hello", csoCaseSensitive, false}, TContentCase{"a cat.", "cat", csoWholeWord, true},
        TContentCase{"cat", "cat", csoWholeWord, true}, TContentCase{"concat", "cat", csoWholeWord, false},
        TContentCase{"cats", "cat", csoWholeWord, false}, TContentCase{"cats cat", "cat", csoWholeWord, true},
        TContentCase{"xcat cat", "cat", csoWholeWord, true}, TContentCase{"", "a", 0, false},
        TContentCase{"a", "a", csoWholeWord, true},
        // Legacy trail bytes that look like letters never fold.
        TContentCase{"緒", "網", 0, false}, TContentCase{"網", "緒", 0, false}, TContentCase{"閠", "門", 0, false},
        TContentCase{"門", "閠", 0, false}, TContentCase{"閘", "長", 0, false}, TContentCase{"長", "閘", 0, false},
        TContentCase{"寃", "學", 0, false}, TContentCase{"學", "寃", 0, false}, TContentCase{"詏", "設", 0, false},
        TContentCase{"設", "詏", 0, false}, TContentCase{"網緒", "緒", 0, true},
        // A match never starts on a trail byte.
        TContentCase{"爸新", "中", 0, false}, TContentCase{"爸新", "中", csoWholeWord, false},
        TContentCase{"爸新中", "中", 0, true},
        // Letters beyond ASCII fold alike in every encoding.
        TContentCase{"Été", "été", 0, true}, TContentCase{"Été", "été", csoCaseSensitive, false},
        TContentCase{"ΣΟΦΙΑ", "σοφια", 0, true}, TContentCase{"σοφος", "ΣΟΦΟΣ", 0, true},  // final sigma
        TContentCase{"ΣΟΦΙΑ", "σοφια", csoCaseSensitive, false}, TContentCase{"an ÉTÉ.", "été", csoWholeWord, true},
        TContentCase{"\u212A", "k", 0, false},  // KELVIN SIGN stays apart
        // One word rule: CJK ideographs are letters.
        TContentCase{"这是中文内容", "中文", csoWholeWord, false}, TContentCase{"这是中文内容", "中文", 0, true},
        TContentCase{"这是 中文，内容", "中文", csoWholeWord, true}, TContentCase{"中文", "中文", csoWholeWord, true},
        TContentCase{"x中文1", "中文", csoWholeWord, false}));

TEST(Occurrences, ListStopsAtMaxCountAndOverlapsAreListed) {
  EXPECT_EQ(Occurrences(TEncoding::Utf8, "aaa", "aa", u"aa", 0), (TSpans{{0, 2}, {1, 3}}));
  EXPECT_EQ(Occurrences(TEncoding::Utf8, "xAx ax", "a", u"a", 0, 1), (TSpans{{1, 2}}));
  TMemoryInputStream Stream("xAx ax");
  std::vector<TOccurrence> Found;
  EXPECT_FALSE(FindOccurrencesInStream(Stream, TTextEncoding::Utf8, PrepareVariants("a"), 0, 1, Found));
  TMemoryInputStream Again("xAx ax");
  EXPECT_TRUE(FindOccurrencesInStream(Again, TTextEncoding::Utf8, PrepareVariants("a"), 0, 5, Found));
  EXPECT_EQ(Found.size(), 3u);  // appended
}

TEST(Occurrences, FileCutAtMaxBytesIsIncomplete) {
  std::string Template = (std::filesystem::temp_directory_path() / "zelk-occ-XXXXXX").string();
  const int Fd = mkstemp(Template.data());
  ASSERT_GE(Fd, 0);
  close(Fd);
  std::ofstream(Template, std::ios::binary | std::ios::trunc) << "needle hay needle";
  const TFileOccurrences Cut = FindOccurrencesInFile(Template, PrepareVariants("needle"), 0, SIZE_MAX, 12);
  EXPECT_FALSE(Cut.Complete);
  ASSERT_EQ(Cut.Items.size(), 1u);
  EXPECT_EQ(Cut.Items[0].Offset, 0u);
  std::filesystem::remove(Template);
  EXPECT_THROW(FindOccurrencesInFile(Template, PrepareVariants("needle"), 0), EFOpenError);
  EXPECT_TRUE(FindOccurrencesInFile(std::filesystem::temp_directory_path().string(), PrepareVariants("x"), 0)
                  .Items.empty());  // a folder
}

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

// --- Linear time whatever the phrase ---------------------------------------------

// A codec that counts the characters its scanner reads.
template <typename TCodec>
struct TCountingCodec : TCodec {
  size_t* Reads;
  content::TTextChar Read(const uint8_t* Buf, size_t P, size_t Len) const {
    ++*Reads;
    return TCodec::Read(Buf, P, Len);
  }
};

// Characters read to search Text with Scanner in blocks of Block bytes, each
// block handed on as the file reader does.
template <typename TCodec>
size_t ReadsToSearch(const content::TPhraseScanner<TCodec>& Made, const std::string& Text, size_t Block) {
  size_t Reads = 0;
  content::TPhraseScanner<TCountingCodec<TCodec>> Scanner;
  Scanner.Codec = TCountingCodec<TCodec>{Made.Codec, &Reads};
  Scanner.Phrase = Made.Phrase;
  Scanner.MinSpan = Made.MinSpan;
  Scanner.MaxSpan = Made.MaxSpan;
  TMemoryInputStream Stream(Text);
  EXPECT_FALSE(content::RunBlocks(Stream, Scanner, Block, {}, content::TStopAtFirst{}));
  return Reads;
}

std::string Repeat(std::string_view Piece, size_t Times) {
  std::string Out;
  for (size_t I = 0; I < Times; ++I) Out += Piece;
  return Out;
}

// A phrase that almost matches at every other position ("abab...ab" + "ba"
// over "abab...") costs a naive matcher text size times phrase length; every
// scanner must read each character of the text a bounded number of times, in
// every encoding, with and without case and whole word, whatever the blocks.
TEST(ContentMatchers, RepeatingPhraseCostsTimeLinearInTheText) {
  using namespace content;
  const size_t Times = 20000, PhraseTimes = 500;
  const std::string AsciiText = Repeat("aB", Times), AsciiPhrase = Repeat("Ab", PhraseTimes) + "ba";
  const std::string FoldText = Repeat("Éa", Times), FoldPhrase = Repeat("éA", PhraseTimes) + "aé";
  const std::string HanText = Repeat("中文", Times), HanPhrase = Repeat("中文", PhraseTimes) + "文中";
  const std::u16string WideText = Utf8ToWide(AsciiText), WidePhrase = Utf8ToWide(AsciiPhrase);
  for (size_t Block : {size_t{100}, DefaultContentBlockSize}) {
    for (TContentSearchOptions Options : {0, int{csoCaseSensitive}, int{csoWholeWord}}) {
      const auto Bound = [](const std::string& Text, const std::string& Phrase) {
        return 4 * (Text.size() + Phrase.size());
      };
      const std::string What = "block " + std::to_string(Block) + " options " + std::to_string(Options);
      const std::string Ascii = Options & csoCaseSensitive ? Repeat("ab", Times) : AsciiText;
      EXPECT_LE(ReadsToSearch(MakeAnsiScanner(AsciiPhrase, Options), AsciiText, Block), Bound(AsciiText, AsciiPhrase))
          << What;
      EXPECT_LE(ReadsToSearch(MakeUtf8Scanner(Repeat("ab", PhraseTimes) + "ba", Options), Ascii, Block),
                Bound(Ascii, AsciiPhrase))
          << What;
      EXPECT_LE(ReadsToSearch(MakeUtf8Scanner(FoldPhrase, Options), FoldText, Block), Bound(FoldText, FoldPhrase))
          << What;
      EXPECT_LE(ReadsToSearch(MakeUtf8Scanner(HanPhrase, Options), HanText, Block), Bound(HanText, HanPhrase)) << What;
      for (bool Swap : {false, true}) {
        std::string Bytes;
        for (char16_t U : WideText) {
          Bytes += static_cast<char>(Swap ? U >> 8 : U & 0xFF);
          Bytes += static_cast<char>(Swap ? U & 0xFF : U >> 8);
        }
        EXPECT_LE(ReadsToSearch(MakeWideScanner(WidePhrase, Swap, Options), Bytes, Block), Bound(Bytes, AsciiPhrase))
            << What;
      }
      if (!HasFullGb18030()) continue;  // legacy text needs the full GB18030
      const std::string LegacyFold = ToLegacy(FoldText), LegacyHan = ToLegacy(HanText);
      EXPECT_LE(ReadsToSearch(MakeLegacyScanner(ToLegacy(FoldPhrase), "GB18030", Options), LegacyFold, Block),
                Bound(LegacyFold, FoldPhrase))
          << What;
      EXPECT_LE(ReadsToSearch(MakeLegacyScanner(ToLegacy(HanPhrase), "GB18030", Options), LegacyHan, Block),
                Bound(LegacyHan, HanPhrase))
          << What;
    }
  }
}

}  // namespace
