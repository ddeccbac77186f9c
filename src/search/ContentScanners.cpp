#include "ContentScanners.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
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
    Probe.Pair = TBytePair{Best.Index,
                           static_cast<uint8_t>(Probe.A),
                           static_cast<uint8_t>(Probe.B),
                           Second.Index,
                           Second.Found[0],
                           Second.Count == 2 ? Second.Found[1] : Second.Found[0]};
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
  std::stable_sort(Order.begin(), Order.end(),
                   [&](size_t X, size_t Y) { return UnitFrequencyRank(Phrase[X]) < UnitFrequencyRank(Phrase[Y]); });
  const bool Exact = Map[0x41] == 0x41;  // the identity map
  const bool NativeLittle = std::endian::native == std::endian::little;
  const auto Raw = [&](char16_t U) { return NativeLittle == !Swap ? uint16_t{U} : Swapped(U); };
  TProbe Probe;
  Probe.Rare = Order.front();  // slow scan when no unit has a small class
  for (size_t I : Order) {
    // A low surrogate's partners differ in it when the pair folds whole.
    if (!Exact && Phrase[I] >= 0xDC00 && Phrase[I] <= 0xDFFF) continue;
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

TPhraseCodes MakePhraseCodes(std::vector<uint32_t> Codes) {
  TPhraseCodes P;
  P.Codes = std::move(Codes);
  const size_t M = P.Codes.size();
  P.Border.assign(M + 1, 0);
  for (size_t J = 2, K = 0; J <= M; ++J) {
    while (K > 0 && P.Codes[J - 1] != P.Codes[K]) K = P.Border[K];
    if (P.Codes[J - 1] == P.Codes[K]) ++K;
    P.Border[J] = K;
  }
  return P;
}

TTextChar DecodeUtf8(const uint8_t* Text, size_t Count) {
  const uint8_t Lead = Text[0];
  if (Lead < 0x80) return {Lead, 1};
  const TTextChar Invalid{InvalidByteCode + Lead, 1};
  const size_t Need = Utf8SequenceLength(Lead);
  if (Need == 0 || Need > Count) return Invalid;
  uint32_t C = Lead & (0xFF >> (Need + 1));
  for (size_t I = 1; I < Need; ++I) {
    if (!IsContinuation(Text[I])) return Invalid;
    C = (C << 6) | (Text[I] & 0x3F);
  }
  static constexpr uint32_t MinOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (C < MinOfLength[Need] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return Invalid;
  return {C, Need};
}

namespace {

std::vector<uint32_t> ByteCodes(const uint8_t* Phrase, size_t Length, const uint8_t* Map) {
  std::vector<uint32_t> Codes(Length);
  for (size_t I = 0; I < Length; ++I) Codes[I] = Map[Phrase[I]];
  return Codes;
}

// A scanner for the phrase's Codes whose occurrences take MinSpan to MaxSpan bytes.
template <typename TCodec>
TPhraseScanner<TCodec> MakeScanner(const TCodec& Codec, std::vector<uint32_t> Codes, size_t MinSpan, size_t MaxSpan) {
  TPhraseScanner<TCodec> S;
  S.Codec = Codec;
  S.Phrase = MakePhraseCodes(std::move(Codes));
  S.MinSpan = MinSpan;
  S.MaxSpan = MaxSpan;
  return S;
}

template <typename TCodec>
TPhraseScanner<TCodec> MakeFixedScanner(const TCodec& Codec, std::vector<uint32_t> Codes, size_t Bytes) {
  return MakeScanner(Codec, std::move(Codes), Bytes, Bytes);
}

// Whether a UTF-8 phrase can be compared byte by byte through the ASCII
// fold: every character is ASCII or alone in its fold class.
bool FoldsByteByByte(std::string_view Phrase, const TCharTables& T) {
  const auto* P = reinterpret_cast<const uint8_t*>(Phrase.data());
  for (size_t I = 0; I < Phrase.size();) {
    const TTextChar C = DecodeUtf8(P + I, Phrase.size() - I);
    if (C.Code >= 0x80 && C.Code < InvalidByteCode && !FoldsAlone(T, C.Code)) return false;
    I += C.Length;
  }
  return true;
}

void PutUtf8(uint32_t C, uint8_t* Out, size_t& Length) {
  if (C < 0x80) {
    Out[0] = static_cast<uint8_t>(C);
    Length = 1;
  } else if (C < 0x800) {
    Out[0] = static_cast<uint8_t>(0xC0 | (C >> 6));
    Length = 2;
  } else {
    Out[0] = static_cast<uint8_t>(0xE0 | (C >> 12));
    Length = 3;
  }
}

// ASCII letters fold, every other byte stays: the probe map of legacy text.
const std::array<uint8_t, 256> AsciiFoldMap = [] {
  std::array<uint8_t, 256> Map{};
  for (int C = 0; C < 256; ++C) Map[C] = static_cast<uint8_t>((C >= 'A' && C <= 'Z') ? C + ('a' - 'A') : C);
  return Map;
}();

// A probe for the first byte of an occurrence, which is one of Leads.
TProbe ProbeForLeads(const std::array<uint8_t, 256>& Leads) {
  TProbe Probe;
  for (int B = 0; B < 256; ++B) {
    if (Leads[B] == 0) continue;
    if (Probe.Variants == 0) Probe.A = static_cast<uint16_t>(B);
    Probe.B = static_cast<uint16_t>(B);
    ++Probe.Variants;
  }
  if (Probe.Variants > 2) Probe.Variants = 0;
  return Probe;
}

// The UTF-8 scanner that decodes and folds every character. Occurrences take
// one byte per ASCII character, two or three per other character of the
// basic plane (a fold partner may be longer or shorter) and four for the rest.
TUtf8Scanner MakeDecodedUtf8Scanner(std::string_view Phrase, TUtf8Codec Codec, const TCharTables& T) {
  const auto* P = reinterpret_cast<const uint8_t*>(Phrase.data());
  std::vector<uint32_t> Codes;
  size_t MinSpan = 0, MaxSpan = 0;
  for (size_t I = 0; I < Phrase.size();) {
    TTextChar C = DecodeUtf8(P + I, Phrase.size() - I);
    if (C.Code < InvalidByteCode) C.Code = FoldCodePoint(T, C.Code);
    const bool Wide = C.Code >= 0x80 && C.Code < 0x10000;
    MinSpan += Wide ? 2 : C.Length;
    MaxSpan += Wide ? 3 : C.Length;
    Codes.push_back(C.Code);
    I += C.Length;
  }
  // The first bytes of every member of the first character's fold class.
  Codec.Leads.fill(0);
  const uint32_t First = Codes.front();
  if (First >= 0x10000) {
    Codec.Leads[First >= InvalidByteCode ? First - InvalidByteCode : P[0]] = 1;
  } else {
    for (uint32_t U = 0; U < 0x10000; ++U) {
      if (T.WideFoldMap[U] != First || (U >= 0xD800 && U <= 0xDFFF)) continue;
      uint8_t Bytes[3];
      size_t Length = 0;
      PutUtf8(U, Bytes, Length);
      Codec.Leads[Bytes[0]] = 1;
    }
  }
  Codec.Probe = ProbeForLeads(Codec.Leads);
  return MakeScanner(Codec, std::move(Codes), MinSpan, MaxSpan);
}

}  // namespace

TAnsiScanner MakeAnsiScanner(std::string_view Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  const auto* P = reinterpret_cast<const uint8_t*>(Phrase.data());
  TAnsiCodec C{};
  C.Map = (Options & csoCaseSensitive) != 0 ? T.AnsiExactMap : T.AnsiFoldMap;
  C.NonWord = T.AnsiNonWord;
  C.WholeWord = (Options & csoWholeWord) != 0;
  C.Probe = ChooseByteProbe(P, Phrase.size(), C.Map);
  C.Target = C.Map[P[C.Probe.Rare]];
  return MakeFixedScanner(C, ByteCodes(P, Phrase.size(), C.Map), Phrase.size());
}

TUtf8Scanner MakeUtf8Scanner(std::string_view Phrase, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  const auto* P = reinterpret_cast<const uint8_t*>(Phrase.data());
  TUtf8Codec C{};
  const bool Exact = (Options & csoCaseSensitive) != 0;
  C.Map = Exact ? T.AnsiExactMap : T.AnsiFoldMap;
  C.Fold = T.WideFoldMap;
  C.NonWord = T.WideNonWord;
  C.Tables = &T;
  C.WholeWord = (Options & csoWholeWord) != 0;
  C.Decoded = !Exact && !FoldsByteByByte(Phrase, T);
  if (C.Decoded) return MakeDecodedUtf8Scanner(Phrase, C, T);
  C.Probe = ChooseByteProbe(P, Phrase.size(), C.Map);
  C.Target = C.Map[P[C.Probe.Rare]];
  return MakeFixedScanner(C, ByteCodes(P, Phrase.size(), C.Map), Phrase.size());
}

TWideScanner MakeWideScanner(std::u16string_view Phrase, bool Swap, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  TWideCodec C{};
  C.Map = (Options & csoCaseSensitive) != 0 ? T.WideExactMap : T.WideFoldMap;
  C.Swap = Swap;
  C.Pairs = (Options & csoCaseSensitive) == 0;
  C.NonWord = T.WideNonWord;
  C.Tables = &T;
  C.WholeWord = (Options & csoWholeWord) != 0;
  C.Probe = ChooseUnitProbe(Phrase, C.Map, Swap);
  C.Target = C.Map[Phrase[C.Probe.Rare]];
  std::vector<uint32_t> Codes;
  const std::string Bytes = [&] {
    std::string Out;
    for (char16_t U : Phrase) {
      Out += static_cast<char>(Swap ? U >> 8 : U & 0xFF);
      Out += static_cast<char>(Swap ? U & 0xFF : U >> 8);
    }
    return Out;
  }();
  const auto* B = reinterpret_cast<const uint8_t*>(Bytes.data());
  for (size_t I = 0; I < Bytes.size();) {
    const TTextChar Char = C.Read(B, I, Bytes.size());
    Codes.push_back(Char.Code);
    I += Char.Length;
  }
  return MakeFixedScanner(C, std::move(Codes), 2 * Phrase.size());
}

TLegacyScanner MakeLegacyScanner(std::string_view Phrase, const std::string& CodePage, TContentSearchOptions Options) {
  const TCharTables& T = CharTables();
  const auto* P = reinterpret_cast<const uint8_t*>(Phrase.data());
  TLegacyCodec C{};
  C.Exact = (Options & csoCaseSensitive) != 0;
  C.Fold = T.WideFoldMap;
  C.FoldAlone = T.WideFoldAlone;
  C.NonWord = T.WideNonWord;
  C.Tables = &T;
  C.Table = &TLegacyTable::For(CodePage);
  C.WholeWord = (Options & csoWholeWord) != 0;
  // Decoded when a multi-byte character of the phrase has case partners.
  C.Decoded = false;
  for (size_t I = 0; I < Phrase.size() && !C.Exact;) {
    const size_t Length = LegacyCharLength(P + I, Phrase.size() - I);
    const char32_t U = Length > 1 ? C.Table->Decode(P + I, Length) : 0;
    C.Decoded = C.Decoded || (U >= 0x80 && U != NotACharacter && !FoldsAlone(T, U));
    I += Length;
  }
  std::vector<uint32_t> Codes;
  size_t MinSpan = 0, MaxSpan = 0;
  for (size_t I = 0; I < Phrase.size();) {
    const TTextChar Char = C.Read(P, I, Phrase.size());
    Codes.push_back(Char.Code);
    const bool Folded = Char.Code >= TLegacyCodec::FoldedCode && Char.Code < TLegacyCodec::FoldedCode + 0x110000;
    MinSpan += Folded ? 2 : Char.Length;  // a case partner may take two or four bytes
    MaxSpan += Folded ? 4 : Char.Length;
    I += Char.Length;
  }
  if (!C.Decoded) {
    C.ProbeMap = C.Exact ? T.AnsiExactMap : AsciiFoldMap.data();
    C.Probe = ChooseByteProbe(P, Phrase.size(), C.ProbeMap);
    C.ProbeTarget = C.ProbeMap[P[C.Probe.Rare]];
  } else {
    // The first bytes of the first character and of its case partners (any
    // lead of the four-byte basic-plane range may begin one of those).
    const uint32_t First = Codes.front();
    if (First < 0x80) {
      for (int B = 0; B < 0x80; ++B) C.Leads[B] = AsciiFoldMap[B] == AsciiFoldMap[First] ? 1 : 0;
    } else if (First >= TLegacyCodec::FoldedCode + 0x10000 && First < TLegacyCodec::FoldedCode + 0x110000) {
      for (int Lead = 0x90; Lead <= 0xE3; ++Lead) C.Leads[Lead] = 1;  // beyond the basic plane: four bytes
    } else if (First >= TLegacyCodec::FoldedCode && First < TLegacyCodec::FoldedCode + 0x10000) {
      for (uint8_t Lead = 0x81; Lead <= 0x84; ++Lead) C.Leads[Lead] = 1;
      for (unsigned Lead = 0x81; Lead < 0xFF; ++Lead) {
        for (unsigned Trail = 0x40; Trail < 0xFF && C.Leads[Lead] == 0; ++Trail) {
          const uint8_t Bytes[2] = {static_cast<uint8_t>(Lead), static_cast<uint8_t>(Trail)};
          if (C.CodeOf(Bytes, 2) == First) C.Leads[Lead] = 1;
        }
      }
    } else {
      C.Leads[P[0]] = 1;
    }
    C.Probe = ProbeForLeads(C.Leads);
  }
  return MakeScanner(C, std::move(Codes), MinSpan, MaxSpan);
}

}  // namespace zelk::content
