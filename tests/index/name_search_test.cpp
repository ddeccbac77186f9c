/*
 * Checks TNameSearch::Find and TIndexView::Find against a brute-force reference over a generated
 * index. Every query is run both with and without case folding. The searcher is tested over the
 * index as built and over a copy decoded from its encoding, and the view is tested over the
 * encoded bytes. In every case the expected results come from the built index, so all three must
 * return the same entry numbers in ascending order. A final test pins down individual folding
 * decisions on hand-picked names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GeneratedIndex.h"
#include "index/IndexFormat.h"
#include "index/IndexView.h"
#include "index/NameSearch.h"
#include "platform/CharClass.h"

using namespace zelk;

namespace {

// The reference: characters decoded one by one as the name masks read them
// (a byte outside a valid sequence is a character of its own), folded with
// MatchFoldChar, compared as sequences.
std::vector<uint32_t> ReferenceCharacters(std::string_view S) {
  std::vector<uint32_t> Out;
  const auto* P = reinterpret_cast<const uint8_t*>(S.data());
  for (size_t I = 0; I < S.size();) {
    const uint8_t B = P[I];
    // The lead byte decides the sequence length. Continuation bytes, 0xC0, 0xC1 and bytes from
    // 0xF5 up get length 0 and are treated as stray.
    size_t Len = B < 0x80                 ? 1
                 : B >= 0xC2 && B <= 0xDF ? 2
                 : B >= 0xE0 && B <= 0xEF ? 3
                 : B >= 0xF0 && B <= 0xF4 ? 4
                                          : 0;
    // Keeps only the payload bits of the lead byte. Each continuation byte then adds six more
    // bits.
    uint32_t C = Len == 1 ? B : Len == 2 ? (B & 0x1F) : Len == 3 ? (B & 0x0F) : (B & 0x07);
    // A sequence cut off by the end of the string is invalid.
    bool Valid = Len != 0 && I + Len <= S.size();
    for (size_t K = 1; Valid && K < Len; ++K) {
      Valid = (P[I + K] & 0xC0) == 0x80;
      C = (C << 6) | (P[I + K] & 0x3F);
    }
    static constexpr uint32_t MinOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values beyond 0x10FFFF and surrogates. For example, E0 80 80 decodes
    // to 0, which is below the 3-byte minimum of 0x800.
    if (Valid && (C < MinOfLength[Len] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))) Valid = false;
    if (!Valid) {
      // Offsetting by 0x200000 puts stray bytes above every code point, so they never equal a
      // decoded character and distinct bytes stay distinct. Only one byte is consumed, so a
      // truncated lead followed by 'a' still yields 'a'.
      Out.push_back(0x200000u + B);
      ++I;
    } else {
      Out.push_back(static_cast<uint32_t>(MatchFoldChar(C)));
      I += Len;
    }
  }
  return Out;
}

// Returns, in ascending order, the entry numbers whose names contain Fragment. Case-sensitive
// matching is a plain byte search. Otherwise the folded character sequences are compared, so a
// match can never start in the middle of a multi-byte character.
std::vector<uint32_t> Reference(const TNameIndex& Index, std::string_view Fragment, bool CaseSensitive) {
  std::vector<uint32_t> Out;
  const std::vector<uint32_t> Needle = ReferenceCharacters(Fragment);
  for (uint32_t E = 0; E < Index.EntryCount(); ++E) {
    const std::string_view Name = Index.EntryName(E);
    bool Holds;
    if (CaseSensitive) {
      Holds = Name.find(Fragment) != std::string_view::npos;
    } else {
      const std::vector<uint32_t> Hay = ReferenceCharacters(Name);
      // std::search finds an empty needle only where there is a position to match, which an empty
      // name lacks. The explicit check makes the empty query match every entry.
      Holds = Needle.empty() || std::search(Hay.begin(), Hay.end(), Needle.begin(), Needle.end()) != Hay.end();
    }
    if (Holds) Out.push_back(E);
  }
  return Out;
}

// The queries cover the empty string, ASCII case, CJK runs, case pairs whose folding is not
// one-to-one, supplementary-plane letters, stray bytes, truncated and invalid sequences, and
// fragments mixing these.
const std::vector<std::string> Queries = {"",
                                          "a",
                                          "A",
                                          "e",
                                          "x",
                                          "ab",
                                          "AB",
                                          "aB",
                                          ".t",
                                          ".txt",
                                          "README",
                                          "readme",
                                          "report_2",
                                          "ort_",
                                          "ab.TXT",
                                          "zz",
                                          "zzzz",
                                          "0",
                                          "42",
                                          " ",
                                          "中",
                                          "文件",
                                          "件搜",
                                          "报告",
                                          "国人文",
                                          "的",
                                          "σ",
                                          "Σ",
                                          "ΣΊΣ",
                                          "σίσυφοςa",
                                          "ß",
                                          "ẞ",
                                          "ss",
                                          "ßss",
                                          "\u212A",
                                          "k",
                                          "K",
                                          "İ",
                                          "i",
                                          "ı",
                                          "Ω",
                                          "ω",
                                          "ωΩ",
                                          "𐐀",
                                          "𐐨",
                                          "\xFF",
                                          "\xFF"
                                          "a",
                                          "\xE4\xB8",
                                          "\xB8",
                                          "\xC0\x80",
                                          "\xED\xA0\x80",
                                          "\xE4\xB8\xAD",
                                          "a\xE4\xB8"
                                          "a",
                                          "文件\xFF",
                                          "_-",
                                          "Ab"
                                          "ab"
                                          "Ab"};

// The parameter is true when the searcher is built over an index decoded from the encoding rather
// than over the original.
class NameSearchMatchesTheReference : public testing::TestWithParam<bool> {};

}  // namespace

TEST_P(NameSearchMatchesTheReference, ForEveryQuery) {
  const bool FromFile = GetParam();
  const TNameIndex Built = test::GeneratedIndex(6000);
  TNameIndex Loaded;
  if (FromFile) {
    ASSERT_TRUE(DecodeIndex(EncodeIndex(Built), Loaded).Ok());
  }
  const TNameIndex& Index = FromFile ? Loaded : Built;
  const TNameSearch Search(Index);
  for (const std::string& Query : Queries) {
    for (const bool CaseSensitive : {false, true}) {
      // The reference always reads Built, so the loaded copy must agree with it entry for entry.
      const std::vector<uint32_t> Expected = Reference(Built, Query, CaseSensitive);
      EXPECT_EQ(Search.Find(Query, CaseSensitive), Expected)
          << "query \"" << Query << "\"" << (CaseSensitive ? " case-sensitive" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndLoaded, NameSearchMatchesTheReference, testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "FromFile" : "InMemory"; });

// The view answers from the file's bytes what the searcher answers from the
// model; the entries span many blocks and chunks.
TEST(IndexView, FindMatchesTheReferenceForEveryQuery) {
  const TNameIndex Built = test::GeneratedIndex(6000);
  const std::string Bytes = EncodeIndex(Built);
  TIndexView View;
  // The view answers straight from the encoded bytes, with no decoded model.
  ASSERT_TRUE(View.Open(Bytes).Ok());
  for (const std::string& Query : Queries) {
    for (const bool CaseSensitive : {false, true}) {
      EXPECT_EQ(View.Find(Query, CaseSensitive), Reference(Built, Query, CaseSensitive))
          << "query \"" << Query << "\"" << (CaseSensitive ? " case-sensitive" : "");
    }
  }
}

TEST(NameSearch, FoldingFindsOtherCasesOfWholeCharacters) {
  TNameIndex Index;
  // Entry numbers follow insertion order, so the expected vectors index into this list.
  const uint32_t Root = Index.RootFolder(Index.AddRoot("/"));
  for (const char* Name : {"ΣΊΣΥΦΟΣ.txt", "Straße", "STRAẞE", "\u212Aelvin", "kelvin", "文件搜索", "İstanbul", "\xFFZ"})
    Index.AddEntry({.Folder = Root, .Name = Name});
  const TNameSearch Search(Index);
  using V = std::vector<uint32_t>;
  EXPECT_EQ(Search.Find("σίσυφος", false), V{0});
  // Case-sensitive matching needs the exact bytes, so the lower-case query misses the capitals.
  EXPECT_EQ(Search.Find("σίσυφος", true), V{});
  // The expected results show that the lower and capital sharp s fold to the same character.
  EXPECT_EQ(Search.Find("straße", false), (V{1, 2}));
  EXPECT_EQ(Search.Find("strasse", false), V{});  // simple folding: ß is one character
  EXPECT_EQ(Search.Find("kel", false), V{4});     // the Kelvin sign stays apart from k
  EXPECT_EQ(Search.Find("\u212A", false), V{3});
  EXPECT_EQ(Search.Find("搜", false), V{5});
  EXPECT_EQ(Search.Find("件搜", true), V{5});
  EXPECT_EQ(Search.Find("istanbul", false), V{});
  // The stray byte matches itself while the letter after it folds. Case-sensitive, the letter's
  // case differs, so nothing matches.
  EXPECT_EQ(Search.Find("\xFFz", false), V{7});
  EXPECT_EQ(Search.Find("\xFFz", true), V{});
}
