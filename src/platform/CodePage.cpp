#include "CodePage.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>

namespace zelk {
namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

bool IsUtf8Name(const std::string& Name) {
  return strcasecmp(Name.c_str(), "UTF-8") == 0 || strcasecmp(Name.c_str(), "UTF8") == 0;
}

// An iconv descriptor, closed on every way out.
class TIconv {
public:
  TIconv(const std::string& To, const std::string& From) : FCd(iconv_open(To.c_str(), From.c_str())) {}
  ~TIconv() {
    if (IsOpen()) iconv_close(FCd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool IsOpen() const { return FCd != reinterpret_cast<iconv_t>(-1); }

  // Converts In. At a sequence it cannot convert, Bad(Out, Rest) appends a
  // substitute and answers how many bytes to skip (0: fail).
  template <typename OnBad>
  bool Convert(std::string_view In, std::string& Out, OnBad Bad) {
    char* InPtr = const_cast<char*>(In.data());
    size_t InLeft = In.size();
    char Buffer[1024];
    while (true) {
      char* OutPtr = Buffer;
      size_t OutLeft = sizeof Buffer;
      const size_t Rc = iconv(FCd, InLeft > 0 ? &InPtr : nullptr, &InLeft, &OutPtr, &OutLeft);
      Out.append(Buffer, static_cast<size_t>(OutPtr - Buffer));
      if (Rc != static_cast<size_t>(-1)) {
        if (InLeft == 0) {
          // Flush any shift state.
          OutPtr = Buffer;
          OutLeft = sizeof Buffer;
          iconv(FCd, nullptr, nullptr, &OutPtr, &OutLeft);
          Out.append(Buffer, static_cast<size_t>(OutPtr - Buffer));
          return true;
        }
        continue;
      }
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (incomplete at the end): one bad byte.
      const size_t Skip = std::min(Bad(Out, std::string_view(InPtr, InLeft)), InLeft);
      if (Skip == 0) return false;
      InPtr += Skip;
      InLeft -= Skip;
      if (InLeft == 0) return true;
    }
  }

private:
  iconv_t FCd;
};

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

}  // namespace

std::string LocaleCodePage() {
  const char* Name = nl_langinfo(CODESET);
  return Name != nullptr ? Name : "";
}

bool LocaleIsUtf8() { return IsUtf8Name(LocaleCodePage()); }

std::u16string Utf8ToWide(std::string_view Text) {
  std::u16string Out;
  Out.reserve(Text.size());
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  size_t I = 0;
  while (I < N) {
    const unsigned char B = P[I];
    if (B < 0x80) {
      Out += static_cast<char16_t>(B);
      ++I;
      continue;
    }
    size_t Len = 0;
    char32_t C = 0;
    char32_t MinValue = 0;
    if (B >= 0xC2 && B <= 0xDF) { Len = 2; C = B & 0x1F; MinValue = 0x80; }
    else if (B >= 0xE0 && B <= 0xEF) { Len = 3; C = B & 0x0F; MinValue = 0x800; }
    else if (B >= 0xF0 && B <= 0xF4) { Len = 4; C = B & 0x07; MinValue = 0x10000; }
    bool Valid = Len != 0 && I + Len <= N;
    for (size_t K = 1; Valid && K < Len; ++K) {
      if ((P[I + K] & 0xC0) != 0x80) Valid = false;
      else C = (C << 6) | (P[I + K] & 0x3F);
    }
    if (Valid && (C < MinValue || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))) Valid = false;
    if (!Valid) {
      Out += ReplacementChar;
      ++I;
      continue;
    }
    if (C >= 0x10000) {
      C -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (C >> 10));
      Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
    } else {
      Out += static_cast<char16_t>(C);
    }
    I += Len;
  }
  return Out;
}

std::string WideToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size() * 3);
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      C = ReplacementChar;  // a lone surrogate
    }
    AppendUtf8(Out, C);
  }
  return Out;
}

std::u16string AnsiToWide(std::string_view Text) {
  const std::string CodePage = LocaleCodePage();
  if (Text.empty()) return {};
  if (IsUtf8Name(CodePage)) return Utf8ToWide(Text);
  TIconv Cd("UTF-16LE", CodePage);
  if (!Cd.IsOpen()) return Utf8ToWide(Text);
  std::string Bytes;
  Cd.Convert(Text, Bytes, [](std::string& Out, std::string_view) {
    Out += '\xFD';
    Out += '\xFF';
    return size_t{1};
  });
  std::u16string Out(Bytes.size() / 2, u'\0');
  for (size_t I = 0; I < Out.size(); ++I)
    Out[I] = static_cast<char16_t>(static_cast<unsigned char>(Bytes[2 * I]) |
                                   (static_cast<unsigned char>(Bytes[2 * I + 1]) << 8));
  return Out;
}

std::string WideToAnsi(std::u16string_view Text) {
  const std::string CodePage = LocaleCodePage();
  const std::string Utf8 = WideToUtf8(Text);
  if (Utf8.empty() || IsUtf8Name(CodePage)) return Utf8;
  TIconv Cd(CodePage, "UTF-8");
  if (!Cd.IsOpen()) return Utf8;
  std::string Out;
  // A character the code page cannot hold becomes one "?", whatever its length.
  Cd.Convert(Utf8, Out, [](std::string& O, std::string_view Rest) {
    O += '?';
    const auto Lead = static_cast<unsigned char>(Rest[0]);
    return size_t{Lead >= 0xF0 ? 4u : Lead >= 0xE0 ? 3u : Lead >= 0xC0 ? 2u : 1u};
  });
  return Out;
}

std::optional<std::string> ConvertCodePage(std::string_view Text, const std::string& FromCodePage,
                                           const std::string& ToCodePage) {
  TIconv Cd(ToCodePage, FromCodePage);
  if (!Cd.IsOpen()) return std::nullopt;
  std::string Out;
  if (!Cd.Convert(Text, Out, [](std::string&, std::string_view) { return size_t{0}; })) return std::nullopt;
  return Out;
}

}  // namespace zelk
