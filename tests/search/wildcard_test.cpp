/*
 * Checks the two name matchers against tables of fixed cases, and checks WildcardMatch against a
 * slow recursive model on random inputs, against patterns that plain backtracking would take far
 * too long on, and at embedded zero bytes. WildcardMatch folds only ASCII letters and lets a run
 * of stars and question marks match nothing once the text has ended. MaskMatch counts one UTF-8
 * character, or one invalid byte, for each question mark and folds every script. MaskMatch also
 * accepts "*.*" and "*." for a name that has no dot.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "search/CharTables.h"
#include "search/Wildcard.h"

using namespace zelk;

namespace {

// One row of the WildcardMatch table: Expected is the result for Text against Pattern.
struct TWildcardCase {
  const char* Text;
  const char* Pattern;
  bool Expected;
};

// Found by gtest through argument-dependent lookup, so a failing row is named by its text and
// pattern instead of by raw bytes.
void PrintTo(const TWildcardCase& C, std::ostream* Os) { *Os << C.Text << " ~ " << C.Pattern; }

class WildcardTable : public testing::TestWithParam<TWildcardCase> {};

TEST_P(WildcardTable, Matches) {
  const TWildcardCase& C = GetParam();
  EXPECT_EQ(WildcardMatch(C.Text, C.Pattern), C.Expected) << '"' << C.Text << "\" vs \"" << C.Pattern << '"';
}

// "README" fails "*.*" because the dot must be present. A trailing "?" may match nothing. "a?c"
// needs exactly one character between a and c, yet a "?" right after a star adds no length, so
// "a*?c" still takes "ac".
INSTANTIATE_TEST_SUITE_P(Cases, WildcardTable,
                         testing::Values(TWildcardCase{"a.txt", "*.TXT", true}, TWildcardCase{"README", "*.*", false},
                                         TWildcardCase{"README.", "*.*", true}, TWildcardCase{"ab", "ab?", true},
                                         TWildcardCase{"ab", "ab*", true}, TWildcardCase{"ac", "a*?c", true},
                                         TWildcardCase{"abc", "ab", false}, TWildcardCase{"ab", "abc", false},
                                         TWildcardCase{"abcabd", "*abd", true}, TWildcardCase{"abcabd", "*abc", false},
                                         TWildcardCase{"", "", true}, TWildcardCase{"", "*?*", true},
                                         TWildcardCase{"", "*a", false}, TWildcardCase{"x", "", false},
                                         TWildcardCase{"abc", "a?c", true}, TWildcardCase{"ac", "a?c", false},
                                         TWildcardCase{"aXbXc", "a*b*c", true},
                                         TWildcardCase{"/home/u/temp/", "*/temp/", true},
                                         TWildcardCase{"/home/u/temp2/", "*/temp/", false},
                                         TWildcardCase{"ÄB", "äb", false}));  // only ASCII folds in UTF-8

// The rules written down as plain recursion, step by step; exponential at
// worst, so only for small inputs.
bool ReferenceMatch(const std::string& T, size_t Ti, const std::string& P, size_t Pi) {
  // Each byte is cast to uint8_t before it indexes the fold table, since a signed char above 0x7F
  // would give a negative index.
  const uint8_t* F = CharTables().AnsiFoldMap;
  auto Fold = [F](char C) { return F[static_cast<uint8_t>(C)]; };
  // Matches literally up to the next star; a "?" here takes any one character.
  while (Ti < T.size() && Pi < P.size() && P[Pi] != '*') {
    if (P[Pi] != '?' && Fold(P[Pi]) != Fold(T[Ti])) return false;
    ++Ti;
    ++Pi;
  }
  // Text left over with no pattern left fails; pattern left over with no text is settled below.
  if (Ti < T.size() && Pi == P.size()) return false;
  while (Pi < P.size() && (P[Pi] == '*' || P[Pi] == '?')) ++Pi;
  // After a run of stars and "?" is skipped, running out of either side succeeds only if the
  // pattern is used up. A trailing star swallows any rest of the text, but "ab" against "abc"
  // stops here with "c" unmatched.
  if (Ti == T.size() || Pi == P.size()) return Pi == P.size();
  // Tries every place where the first literal after the star occurs. For "abcabd" against "*abd",
  // position 0 fails at "c" against "d", and position 3 matches.
  const uint8_t C = Fold(P[Pi++]);
  for (size_t I = Ti; I < T.size(); ++I)
    if (Fold(T[I]) == C && ReferenceMatch(T, I + 1, P, Pi)) return true;
  return false;
}

TEST(Wildcard, AgreesWithThePlainRulesOnRandomInputs) {
  // The fixed seed makes a failing round repeatable. Small alphabets with repeated wildcards make
  // case collisions and star runs frequent, and lengths under ten keep the exponential model
  // cheap.
  std::mt19937 Rng(1234);
  const std::string TextChars = "abAB.";
  const std::string PatternChars = "abA.*??**";
  for (int Round = 0; Round < 20000; ++Round) {
    std::string T, P;
    for (int I = std::uniform_int_distribution(0, 9)(Rng); I > 0; --I)
      T += TextChars[std::uniform_int_distribution<size_t>(0, TextChars.size() - 1)(Rng)];
    for (int I = std::uniform_int_distribution(0, 7)(Rng); I > 0; --I)
      P += PatternChars[std::uniform_int_distribution<size_t>(0, PatternChars.size() - 1)(Rng)];
    ASSERT_EQ(WildcardMatch(T, P), ReferenceMatch(T, 0, P, 0)) << '"' << T << "\" vs \"" << P << '"';
  }
}

TEST(Wildcard, PathologicalPatternEndsQuickly) {
  const std::string Text(250, 'a');
  const auto Start = std::chrono::steady_clock::now();
  // The text holds no "b", so plain backtracking would try the ten stars at every combination of
  // the 250 places before it failed.
  EXPECT_FALSE(WildcardMatch(Text, "*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(WildcardMatch(Text + "b", "*a*a*a*a*a*a*a*a*a*a*b"));
  const std::string LongPattern = [] {
    std::string P;
    for (int I = 0; I < 200; ++I) P += "*a";
    return P + "*b";
  }();
  EXPECT_FALSE(WildcardMatch(std::string(5000, 'a'), LongPattern));
  // Generous: the unbounded backtracking would take longer than the universe.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(20));
}

TEST(Wildcard, StopsAtZeroByte) {
  // The text ends at its zero byte, leaving "ab"; the pattern ends at its zero byte, leaving "a*".
  EXPECT_TRUE(WildcardMatch(std::string("ab\0cd", 5), "ab"));
  EXPECT_TRUE(WildcardMatch("abc", std::string("a*\0x", 4)));
}

// One row of the MaskMatch table: Expected is the result for Name against Mask.
struct TMaskCase {
  const char* Name;
  const char* Mask;
  bool Expected;
};

void PrintTo(const TMaskCase& C, std::ostream* Os) { *Os << C.Name << " ~ " << C.Mask; }

class MaskTable : public testing::TestWithParam<TMaskCase> {};

TEST_P(MaskTable, Matches) {
  const TMaskCase& C = GetParam();
  EXPECT_EQ(MaskMatch(C.Name, C.Mask), C.Expected) << '"' << C.Name << "\" vs \"" << C.Mask << '"';
}

// Unlike WildcardMatch, "*.*" and "*." both accept a name with no dot, and "?" takes one whole
// UTF-8 character rather than one byte.
INSTANTIATE_TEST_SUITE_P(Cases, MaskTable,
                         testing::Values(TMaskCase{"README", "*.*", true}, TMaskCase{"README", "*.", true},
                                         TMaskCase{"README.txt", "*.", false}, TMaskCase{"a.TXT", "*.txt", true},
                                         TMaskCase{"中.txt", "?.txt", true},  // one character, three bytes
                                         TMaskCase{"中文.txt", "?.txt", false},
                                         TMaskCase{"ÄRGER.md", "ä*.MD", true},     // every script folds
                                         TMaskCase{"\xff.txt", "?.txt", true},     // an invalid byte is one character
                                         TMaskCase{"Makefile", "makefile", true},  // a name without "." also as it is
                                         TMaskCase{"abc", "ab", false}));

}  // namespace
