#include "CharTables.h"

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
  static std::vector<std::unique_ptr<TCharTables>> Tables;
  return Tables;
}

bool IsAsciiAlnum(int C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

void Build(TCharTables& T) {
  const bool SingleByteLocale = AnsiIsSingleByte();
  for (int C = 0; C < 256; ++C) {
    T.AnsiExactMap[C] = static_cast<uint8_t>(C);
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
    const bool Keep = Folded >= 0x10000 || (U >= 0x80 && Folded < 0x80);
    T.WideFoldMap[U] = static_cast<char16_t>(Keep ? U : Folded);
    T.WideNonWord[U] = (U != 0 && IsLetterOrDigit(U)) ? 0 : 1;
    ++ClassSize[T.WideFoldMap[U]];
  }
  for (char32_t U = 0; U < 65536; ++U) T.WideFoldAlone[U] = ClassSize[T.WideFoldMap[U]] == 1 ? 1 : 0;
}

const TCharTables* BuildAndPublish() {
  auto Tables = std::make_unique<TCharTables>();
  Build(*Tables);
  const TCharTables* Result = Tables.get();
  BuiltTables().push_back(std::move(Tables));
  GTables.store(Result, std::memory_order_release);
  return Result;
}

}  // namespace

void InitCharTables() {
  std::lock_guard Guard(GBuildLock);
  BuildAndPublish();
}

const TCharTables& CharTables() {
  if (const TCharTables* T = GTables.load(std::memory_order_acquire)) return *T;
  std::lock_guard Guard(GBuildLock);
  if (const TCharTables* T = GTables.load(std::memory_order_acquire)) return *T;
  return *BuildAndPublish();
}

}  // namespace zelk
