/*
 * Builds collation keys for texts and stores them one after another in one byte buffer, so that
 * comparing two entries is a single strcmp. The constructor opens an ICU collator for the locale
 * and sets numeric ordering and case strength on it. If opening fails, the collator stays null and
 * Add() falls back to an encoding of the raw UTF-16 units. Add() records each key's offset and
 * answers its index, which Compare() takes.
 */
#include "ZelkCollationKeys.h"

#include <unicode/ucol.h>

TZelkCollationKeys::TZelkCollationKeys(const QLocale& Locale, bool Numeric, bool CaseSensitive) {
  // The C locale passes an empty name, which ICU takes as its root collation.
  const QByteArray Name = Locale.language() == QLocale::C ? QByteArray() : Locale.name().toLatin1();
  UErrorCode Status = U_ZERO_ERROR;
  FCollator = ucol_open(Name.constData(), &Status);
  // On failure the collator is closed and nulled, so IsValid() answers false and Add() uses the
  // fallback encoding.
  if (U_FAILURE(Status)) {
    if (FCollator) ucol_close(FCollator);
    FCollator = nullptr;
    return;
  }
  ucol_setAttribute(FCollator, UCOL_NUMERIC_COLLATION, Numeric ? UCOL_ON : UCOL_OFF, &Status);
  // Secondary strength ignores case differences, and tertiary lets case decide between otherwise
  // equal texts.
  ucol_setStrength(FCollator, CaseSensitive ? UCOL_TERTIARY : UCOL_SECONDARY);
}

TZelkCollationKeys::~TZelkCollationKeys() {
  if (FCollator) ucol_close(FCollator);
}

uint32_t TZelkCollationKeys::Add(QStringView Text) {
  // The offset is recorded before any bytes are written; Compare() finds each key's start through
  // it.
  const size_t Offset = FBytes.size();
  FOffsets.push_back(Offset);
  if (!FCollator) {
    // Each UTF-16 unit as three non-zero bytes, most significant first:
    // strcmp then keeps the code-unit order.
    for (QChar C : Text) {
      const char16_t Unit = C.unicode();
      FBytes.push_back(char(0x80 | (Unit >> 10)));
      FBytes.push_back(char(0x80 | ((Unit >> 4) & 0x3F)));
      FBytes.push_back(char(0x80 | (Unit & 0xF)));
    }
    FBytes.push_back('\0');
    return uint32_t(FOffsets.size() - 1);
  }
  const auto* Source = reinterpret_cast<const UChar*>(Text.utf16());
  const auto Length = int32_t(Text.size());
  // First guess at the key size: a 10-unit text gets 56 bytes. ucol_getSortKey answers the full
  // length, including its NUL, even when the buffer is too small, so one retry with exactly that
  // room always fits.
  int32_t Room = int32_t(Text.size()) * 4 + 16;
  for (;;) {
    FBytes.resize(Offset + size_t(Room));
    const int32_t Needed =
        ucol_getSortKey(FCollator, Source, Length, reinterpret_cast<uint8_t*>(FBytes.data() + Offset), Room);
    if (Needed <= Room) {
      // The buffer is trimmed to the key's real length. A result of 0 or less is stored as a lone
      // NUL, so Compare() still finds a terminated string.
      FBytes.resize(Offset + size_t(Needed > 0 ? Needed : 1));
      if (Needed <= 0) FBytes[Offset] = '\0';
      break;
    }
    Room = Needed;
  }
  return uint32_t(FOffsets.size() - 1);
}
