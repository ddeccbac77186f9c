// TNameMask selects exactly what MaskMatch selects, in every locale.

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>

#include "search/CharTables.h"
#include "search/NameMask.h"
#include "search/Wildcard.h"

namespace zelk {
namespace {

// Builds 0 to MaxLength pieces, both ends inclusive, each drawn from Alphabet; a piece may be
// several bytes, so the byte length can exceed MaxLength.
std::string RandomText(std::mt19937& Random, const std::vector<std::string>& Alphabet, int MaxLength) {
  std::string Text;
  const int Length = std::uniform_int_distribution<int>(0, MaxLength)(Random);
  for (int I = 0; I < Length; ++I)
    Text += Alphabet[std::uniform_int_distribution<std::size_t>(0, Alphabet.size() - 1)(Random)];
  return Text;
}

// Compares TNameMask with MaskMatch on random masks and names; the alphabet mixes case pairs, two-
// and three-byte characters and the invalid byte 0xFF.
TEST(NameMask, SelectsWhatMaskMatchSelects) {
  const std::vector<std::string> NameChars = {
      "a", "A",   "b", "B", ".", "x", "\xc3\xa9" /* é */, "\xc3\x89" /* É */, "\xe2\x84\xaa" /* Kelvin sign */,
      "k", "\xff"};
  std::vector<std::string> MaskChars = NameChars;
  // "*" is listed twice to make stars more frequent, and "*." adds the star-dot pair as one piece.
  for (const char* Extra : {"*", "*", "?", "*."}) MaskChars.push_back(Extra);
  for (const char* Locale : {"C.UTF-8", "C"}) {
    if (std::setlocale(LC_ALL, Locale) == nullptr) continue;
    // The tables are rebuilt after each setlocale so the comparison runs on tables built for that
    // locale.
    InitCharTables();
    // A fixed seed makes the 20000 rounds the same on every run.
    std::mt19937 Random(1234);
    for (int Round = 0; Round < 20000; ++Round) {
      const std::string Mask = RandomText(Random, MaskChars, 6);
      const std::string Name = RandomText(Random, NameChars, 8);
      ASSERT_EQ(TNameMask(Mask).Selects(Name), MaskMatch(Name, Mask))
          << "locale " << Locale << ", name '" << Name << "', mask '" << Mask << "'";
    }
  }
  // Restores the UTF-8 locale and its tables for the tests that follow.
  std::setlocale(LC_ALL, "C.UTF-8");
  InitCharTables();
}

TEST(NameMask, Examples) {
  struct {
    const char* Mask;
    const char* Name;
    bool Selected;
  } Cases[] = {{"*.*", "README", true},    {"*", "", true},          {"*.", "README", true},
               {"*.", "a.txt", false},     {"*.TXT", "a.txt", true}, {"Makefile", "makefile", true},
               {"ab?", "ab", true},        {"a*?c", "ac", true},     {"*report*", "My_Report.doc", true},
               {"*report*", "repo", false}};
  // "*." selects only names without a dot while "*.*" also selects them; "?" and "*?" may match
  // nothing, as "ab" and "ac" show; case is ignored.
  for (const auto& C : Cases) EXPECT_EQ(TNameMask(C.Mask).Selects(C.Name), C.Selected) << C.Mask << " " << C.Name;
}

// Names fold by the rule of the content search (simple case folding of whole
// characters, never from beyond ASCII onto ASCII), in a mask and in a name.
TEST(NameMask, FoldsLikeTheContentSearch) {
  // The folding cases need a UTF-8 locale; without one the test is skipped.
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  InitCharTables();
  struct {
    const char* Mask;
    const char* Name;
    bool Selected;
  } Cases[] = {
      {"\xcf\x83\xce\xaf\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x82*" /* σίσυφος* */,
       "\xce\xa3\xce\x8a\xce\xa3\xce\xa5\xce\xa6\xce\x9f\xce\xa3.txt" /* ΣΊΣΥΦΟΣ.txt */, true},
      {"*\xcf\x82" /* *ς */, "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x83" /* λόγοσ */, true},
      {"i*", "\xc4\xb0stanbul" /* İstanbul */, false},
      {"\xc4\xb0*" /* İ* */, "istanbul", false},
      {"\xc4\xb0*" /* İ* */, "\xc4\xb0STANBUL", true},
      {"k*", "\xe2\x84\xaa.txt" /* Kelvin sign */, false},
      {"\xe2\x84\xaa*" /* Kelvin sign */, "kelvin", false},
      {"s*", "\xc5\xbf" /* long s */, false},
      {"\xc3\xa9t\xc3\xa9*" /* été* */, "\xc3\x89T\xc3\x89.doc" /* ÉTÉ.doc */, true},
      {"\xf0\x90\x90\x80*" /* 𐐀* */, "\xf0\x90\x90\xa8.txt" /* 𐐨.txt */, true},
      {"*\xf0\x90\x90\xa8" /* *𐐨 */, "x\xf0\x90\x90\x80" /* x𐐀 */, true},
      {"?.txt", "\xf0\x90\x90\x80.txt", true},
      {"stra\xc3\x9f"
       "e" /* straße */,
       "STRASSE", false},
  };
  // Both implementations must give the expected answer for every case.
  for (const auto& C : Cases) {
    EXPECT_EQ(TNameMask(C.Mask).Selects(C.Name), C.Selected) << C.Mask << " " << C.Name;
    EXPECT_EQ(MaskMatch(C.Name, C.Mask), C.Selected) << C.Mask << " " << C.Name;
  }
}

}  // namespace
}  // namespace zelk
