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

std::string RandomText(std::mt19937& Random, const std::vector<std::string>& Alphabet, int MaxLength) {
  std::string Text;
  const int Length = std::uniform_int_distribution<int>(0, MaxLength)(Random);
  for (int I = 0; I < Length; ++I)
    Text += Alphabet[std::uniform_int_distribution<std::size_t>(0, Alphabet.size() - 1)(Random)];
  return Text;
}

TEST(NameMask, SelectsWhatMaskMatchSelects) {
  const std::vector<std::string> NameChars = {
      "a", "A",   "b", "B", ".", "x", "\xc3\xa9" /* é */, "\xc3\x89" /* É */, "\xe2\x84\xaa" /* Kelvin sign */,
      "k", "\xff"};
  std::vector<std::string> MaskChars = NameChars;
  for (const char* Extra : {"*", "*", "?", "*."}) MaskChars.push_back(Extra);
  for (const char* Locale : {"C.UTF-8", "C"}) {
    if (std::setlocale(LC_ALL, Locale) == nullptr) continue;
    InitCharTables();
    std::mt19937 Random(1234);
    for (int Round = 0; Round < 20000; ++Round) {
      const std::string Mask = RandomText(Random, MaskChars, 6);
      const std::string Name = RandomText(Random, NameChars, 8);
      ASSERT_EQ(TNameMask(Mask).Selects(Name), MaskMatch(Name, Mask))
          << "locale " << Locale << ", name '" << Name << "', mask '" << Mask << "'";
    }
  }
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
  for (const auto& C : Cases) EXPECT_EQ(TNameMask(C.Mask).Selects(C.Name), C.Selected) << C.Mask << " " << C.Name;
}

}  // namespace
}  // namespace zelk
