/*
 * Builds the case-folding and word-character tables for single-byte and UTF-16 text and hands them
 * out through an atomic pointer. CharTables builds them on first use under a lock. InitCharTables
 * builds a fresh set that readers get on their next call. The lookup functions answer from the
 * tables within the basic plane and ask FoldChar or IsLetterOrDigit beyond it.
 */
#include "CharTables.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/CharClass.h"

namespace zelk {
namespace {

std::atomic<const TCharTables*> GTables{nullptr};
std::mutex GBuildLock;
// Every table ever built stays alive: a reader may still hold an older one.
std::vector<std::unique_ptr<TCharTables>>& BuiltTables() {
  // The list never shrinks, so a reference returned by CharTables stays valid for the rest of the
  // program.
  static std::vector<std::unique_ptr<TCharTables>> Tables;
  return Tables;
}

bool IsAsciiAlnum(int C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

void Build(TCharTables& T) {
  const bool SingleByteLocale = AnsiIsSingleByte();
  for (int C = 0; C < 256; ++C) {
    T.AnsiExactMap[C] = static_cast<uint8_t>(C);
    // In a single-byte locale each byte is folded and classed by that locale. Otherwise only ASCII
    // letters fold and only ASCII letters and digits are word bytes. Byte 0 is never a word byte.
    if (SingleByteLocale) {
      T.AnsiFoldMap[C] = AnsiLowerByte(static_cast<unsigned char>(C));
      T.AnsiNonWord[C] = (C != 0 && AnsiIsLetterOrDigit(static_cast<unsigned char>(C))) ? 0 : 1;
    } else {
      T.AnsiFoldMap[C] = static_cast<uint8_t>((C >= 'A' && C <= 'Z') ? C + ('a' - 'A') : C);
      T.AnsiNonWord[C] = IsAsciiAlnum(C) ? 0 : 1;
    }
  }
  std::vector<uint16_t> ClassSize(65536, 0);
  for (char32_t U = 0; U < 65536; ++U) {
    T.WideExactMap[U] = static_cast<char16_t>(U);
    const char32_t Folded = FoldChar(U);
    // A unit keeps its own value when folding would take it out of the basic plane or turn a
    // non-ASCII unit into ASCII.
    const bool Keep = Folded >= 0x10000 || (U >= 0x80 && Folded < 0x80);
    T.WideFoldMap[U] = static_cast<char16_t>(Keep ? U : Folded);
    T.WideNonWord[U] = (U != 0 && IsLetterOrDigit(U)) ? 0 : 1;
    ++ClassSize[T.WideFoldMap[U]];
  }
  // A unit folds alone only when no other basic-plane unit has the same folded value. 'a' and 'A'
  // both fold to 'a', so neither folds alone.
  for (char32_t U = 0; U < 65536; ++U) T.WideFoldAlone[U] = ClassSize[T.WideFoldMap[U]] == 1 ? 1 : 0;
  // Beyond the basic plane only the supplementary multilingual plane has
  // letters with case.
  T.CasedBeyondBasic.clear();
  for (char32_t U = 0x10000; U < 0x20000; ++U) {
    const char32_t Folded = FoldChar(U);
    if (Folded == U) continue;
    T.CasedBeyondBasic.push_back(U);
    T.CasedBeyondBasic.push_back(Folded);
  }
  std::sort(T.CasedBeyondBasic.begin(), T.CasedBeyondBasic.end());
  // Holds both the cased characters and what they fold to, sorted and without duplicates for the
  // binary search in FoldsAlone.
  T.CasedBeyondBasic.erase(std::unique(T.CasedBeyondBasic.begin(), T.CasedBeyondBasic.end()), T.CasedBeyondBasic.end());
}

const TCharTables* BuildAndPublish() {
  auto Tables = std::make_unique<TCharTables>();
  Build(*Tables);
  const TCharTables* Result = Tables.get();
  BuiltTables().push_back(std::move(Tables));
  // The release store pairs with the acquire load in CharTables, so a reader always sees a fully
  // built table.
  GTables.store(Result, std::memory_order_release);
  return Result;
}

}  // namespace

char32_t FoldCodePoint(const TCharTables& T, char32_t C) {
  if (C < 0x10000) return T.WideFoldMap[C];
  return FoldsAlone(T, C) ? C : FoldChar(C);
}

bool FoldsAlone(const TCharTables& T, char32_t C) {
  if (C < 0x10000) return T.WideFoldAlone[C] != 0;
  return !std::binary_search(T.CasedBeyondBasic.begin(), T.CasedBeyondBasic.end(), C);
}

bool IsWordCodePoint(const TCharTables& T, char32_t C) {
  if (C < 0x10000) return T.WideNonWord[C] == 0;
  return C <= 0x10FFFF && IsLetterOrDigit(C);
}

void InitCharTables() {
  std::lock_guard Guard(GBuildLock);
  BuildAndPublish();
}

const TCharTables& CharTables() {
  if (const TCharTables* T = GTables.load(std::memory_order_acquire)) return *T;
  std::lock_guard Guard(GBuildLock);
  // Checked again under the lock, so two threads that call first build only one table.
  if (const TCharTables* T = GTables.load(std::memory_order_acquire)) return *T;
  return *BuildAndPublish();
}

}  // namespace zelk
