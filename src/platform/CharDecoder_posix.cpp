/*
 * Decodes one character per call by converting its bytes to UTF-32LE through an iconv descriptor
 * opened once per object. When the code page is unknown, FHandle stays null and every call answers
 * U+FFFD.
 */
#include "CharDecoder.h"

#include <iconv.h>

namespace zelk {
namespace {

constexpr char32_t Replacement = 0xFFFD;
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

TCharDecoder::TCharDecoder(const std::string& CodePage) {
  const iconv_t Converter = iconv_open("UTF-32LE", CodePage.c_str());
  if (Converter != NoConverter) FHandle = Converter;
}

TCharDecoder::~TCharDecoder() {
  if (FHandle) iconv_close(static_cast<iconv_t>(FHandle));
}

char32_t TCharDecoder::operator()(const uint8_t* Bytes, size_t Count) const {
  if (!FHandle || Count == 0 || Count > 4) return Replacement;
  const auto Converter = static_cast<iconv_t>(FHandle);
  // Resets the conversion state, so a shift state or leftover bytes from an earlier call do not
  // carry over.
  iconv(Converter, nullptr, nullptr, nullptr, nullptr);
  char In[4];
  for (size_t I = 0; I < Count; ++I) In[I] = static_cast<char>(Bytes[I]);
  unsigned char Out[8];
  char* InPtr = In;
  char* OutPtr = reinterpret_cast<char*>(Out);
  size_t InLeft = Count, OutLeft = sizeof Out;
  // Exactly one character means all input is consumed and exactly four bytes are written. Two
  // characters, or an incomplete one, give the replacement instead.
  if (iconv(Converter, &InPtr, &InLeft, &OutPtr, &OutLeft) == static_cast<size_t>(-1) || InLeft != 0 ||
      sizeof Out - OutLeft != 4)
    return Replacement;
  return static_cast<char32_t>(Out[0] | (Out[1] << 8) | (Out[2] << 16) | (static_cast<uint32_t>(Out[3]) << 24));
}

}  // namespace zelk
