#pragma once
// Collation keys of many texts in one flat buffer, so that sorting a million
// names costs one collator call per name and a byte comparison per step,
// instead of a collator call per comparison. Uses ICU, which Qt's own
// collation is built on.

#include <QLocale>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <vector>

struct UCollator;

class TZelkCollationKeys {
public:
  // numeric: runs of digits compare as numbers ("2" before "10");
  // CaseSensitive: letter case decides where all else is equal.
  TZelkCollationKeys(const QLocale& Locale, bool Numeric, bool CaseSensitive);
  ~TZelkCollationKeys();
  TZelkCollationKeys(const TZelkCollationKeys&) = delete;
  TZelkCollationKeys& operator=(const TZelkCollationKeys&) = delete;

  // False when the collator could not be opened; Add() then keeps the
  // text's own UTF-16 order.
  bool IsValid() const { return FCollator != nullptr; }
  void Reserve(size_t Count) {
    FOffsets.reserve(Count);
    FBytes.reserve(Count * 24);
  }

  // Adds the key of text; answers its number.
  uint32_t Add(QStringView Text);

  int Compare(uint32_t A, uint32_t B) const {
    return std::strcmp(FBytes.data() + FOffsets[A], FBytes.data() + FOffsets[B]);
  }

private:
  UCollator* FCollator = nullptr;
  std::vector<char> FBytes;  // NUL-terminated keys, one after another
  std::vector<size_t> FOffsets;
};
