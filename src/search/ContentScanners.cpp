#include "ContentScanners.h"

#include <bit>
#include <vector>

#include "CharTables.h"

namespace zelk::content {
namespace {

uint16_t Swapped(uint16_t U) { return static_cast<uint16_t>((U >> 8) | (U << 8)); }

int UnitFrequencyRank(char16_t U) { return U < 0x80 ? ByteFrequencyRank(static_cast<uint8_t>(U)) : 100; }

}  // namespace

TProbe ChooseByteProbe(const uint8_t* Phrase, size_t Length, const uint8_t* Map) {
  struct TChoice {
    size_t Index;
    int Count;
    int Cost;
    uint8_t Found[2];
  };
  std::vector<TChoice> Choices;  // once per file, not per block
  for (size_t I = 0; I < Length; ++I) {
    TChoice C{I, 0, 0, {0, 0}};
    const uint8_t Target = Map[Phrase[I]];
    for (int V = 0; V < 256; ++V) {
      if (Map[V] != Target) continue;
      if (C.Count < 2) C.Found[C.Count] = static_cast<uint8_t>(V);
      ++C.Count;
      C.Cost += ByteFrequencyRank(static_cast<uint8_t>(V));
    }
    if (C.Count > 2) C.Cost += 1000;  // usable, but only by the slow scan
    Choices.push_back(C);
  }
  std::stable_sort(Choices.begin(), Choices.end(), [](const TChoice& X, const TChoice& Y) { return X.Cost < Y.Cost; });
  TProbe Probe;
  const TChoice& Best = Choices.front();
  Probe.Rare = Best.Index;
  Probe.Variants = Best.Count > 2 ? 0 : Best.Count;
  Probe.A = Best.Found[0];
  Probe.B = Best.Count == 2 ? Best.Found[1] : Best.Found[0];
  // The second byte: the next rarest with another value.
  for (size_t K = 1; K < Choices.size() && Probe.Variants != 0; ++K) {
    const TChoice& Second = Choices[K];
    if (Second.Count > 2) break;
    if (Map[Phrase[Second.Index]] == Map[Phrase[Best.Index]] && K + 1 < Choices.size()) continue;
    Probe.HasPair = true;
    Probe.Pair = TBytePair{Best.Index, static_cast<uint8_t>(Probe.A), static_cast<uint8_t>(Probe.B), Second.Index,
                           Second.Found[0], Second.Count == 2 ? Second.Found[1] : Second.Found[0]};
    break;
  }
  return Probe;
}

// A, B are raw units as stored in the file, read in native order. Units are
// tried from the rarest guess on; the first whose fold class has at most two
// members is taken (finding the class means one pass over the fold table).
TProbe ChooseUnitProbe(std::u16string_view Phrase, const char16_t* Map, bool Swap) {
  std::vector<size_t> Order(Phrase.size());
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
  std::stable_sort(Order.begin(), Order.end(), [&](size_t X, size_t Y) {
    return UnitFrequencyRank(Phrase[X]) < UnitFrequencyRank(Phrase[Y]);
  });
  const bool Exact = Map[0x41] == 0x41;  // the identity map
  const bool NativeLittle = std::endian::native == std::endian::little;
  const auto Raw = [&](char16_t U) { return NativeLittle == !Swap ? uint16_t{U} : Swapped(U); };
  TProbe Probe;
  Probe.Rare = Order.front();  // slow scan when no unit has a small class
  for (size_t I : Order) {
    const char16_t Target = Map[Phrase[I]];
    int Count = 0;
    char16_t Found[2] = {Phrase[I], Phrase[I]};
    if (Exact) {
      Count = 1;
    } else {
      for (uint32_t C = 0; C < 65536 && Count <= 2; ++C) {
        if (Map[C] != Target) continue;
        if (Count < 2) Found[Count] = static_cast<char16_t>(C);
        ++Count;
      }
    }
    if (Count > 2) continue;
    Probe.Rare = I;
    Probe.Variants = Count;
    Probe.A = Raw(Found[0]);
    Probe.B = Raw(Count == 2 ? Found[1] : Found[0]);
    break;
  }
  return Probe;
}

TAnsiScanner MakeAnsiScanner(std::string_view Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  TAnsiScanner S{};
  S.Phrase = reinterpret_cast<const uint8_t*>(Phrase.data());
  S.Length = Phrase.size();
  S.Exact = (Options & csoCaseSensitive) != 0;
  S.Map = S.Exact ? T.AnsiExactMap : T.AnsiFoldMap;
  S.WholeWord = (Options & csoWholeWord) != 0;
  S.NonWord = T.AnsiNonWord;
  S.Probe = ChooseByteProbe(S.Phrase, S.Length, S.Map);
  return S;
}

TUtf8Scanner MakeUtf8Scanner(std::string_view Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  TUtf8Scanner S{};
  S.Phrase = reinterpret_cast<const uint8_t*>(Phrase.data());
  S.Length = Phrase.size();
  S.Exact = (Options & csoCaseSensitive) != 0;
  S.Map = S.Exact ? T.AnsiExactMap : T.AnsiFoldMap;
  S.WholeWord = (Options & csoWholeWord) != 0;
  S.NonWord = T.WideNonWord;
  S.Probe = ChooseByteProbe(S.Phrase, S.Length, S.Map);
  return S;
}

TWideScanner MakeWideScanner(std::u16string_view Phrase, bool Swap, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  TWideScanner S{};
  S.Phrase = Phrase;
  S.Map = (Options & csoCaseSensitive) != 0 ? T.WideExactMap : T.WideFoldMap;
  S.Swap = Swap;
  S.WholeWord = (Options & csoWholeWord) != 0;
  S.NonWord = T.WideNonWord;
  S.Probe = ChooseUnitProbe(Phrase, S.Map, Swap);
  return S;
}

}  // namespace zelk::content
