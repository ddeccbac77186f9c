#pragma once
// Decodes single characters of a code page (named as iconv names them), for
// tables built once: iconv on POSIX, MultiByteToWideChar on Windows (where a
// system without GB18030 decodes its two-byte part as code page 936).
//
// Threads: one object per thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelk {

class TCharDecoder {
public:
  explicit TCharDecoder(const std::string& CodePage);
  ~TCharDecoder();
  TCharDecoder(const TCharDecoder&) = delete;
  TCharDecoder& operator=(const TCharDecoder&) = delete;

  // The one character that Bytes[0, Count) (at most 4) stand for, or U+FFFD
  // when they are not exactly one character or the code page is unknown.
  char32_t operator()(const uint8_t* Bytes, size_t Count) const;

private:
#if defined(_WIN32)
  unsigned FCodePage = 0;  // code page number
#else
  void* FHandle = nullptr;  // iconv_t
#endif
};

}  // namespace zelk
