/*
 * On POSIX, the locale's code page comes from nl_langinfo and is read on every call. Conversions
 * go through iconv, wrapped in TIconv, which converts through a fixed buffer and closes the
 * descriptor on every way out. Each caller decides what happens at a sequence iconv cannot
 * convert: AnsiToWide writes U+FFFD, WideToAnsi writes "?", and ConvertCodePage gives up. When the
 * locale's code page is UTF-8, or iconv cannot open it, the hand-written UTF-8 conversions are
 * used instead.
 */
#include "CodePage.h"

// The locale's code page and legacy code pages through iconv.

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>

namespace zelk {
namespace {

// The comparison ignores case, and the name matches with or without the hyphen.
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
    // iconv takes a non-const pointer to its input even though it only reads from it.
    char* InPtr = const_cast<char*>(In.data());
    size_t InLeft = In.size();
    char Buffer[1024];
    while (true) {
      char* OutPtr = Buffer;
      size_t OutLeft = sizeof Buffer;
      // When the input starts out empty, this call passes a null input, which only asks iconv to
      // write its reset sequence.
      const size_t Rc = iconv(FCd, InLeft > 0 ? &InPtr : nullptr, &InLeft, &OutPtr, &OutLeft);
      // Output is appended after every call, including a failing one, so the text converted before
      // an error is kept.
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
      // E2BIG means the buffer filled up. What fits is already appended, so the loop goes on from
      // InPtr with an emptied buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (incomplete at the end): a sequence it cannot convert.
      const size_t Skip = std::min(Bad(Out, std::string_view(InPtr, InLeft)), InLeft);
      // A failure leaves Out holding everything converted before the bad sequence.
      if (Skip == 0) return false;
      InPtr += Skip;
      InLeft -= Skip;
      if (InLeft == 0) return true;
    }
  }

private:
  iconv_t FCd;
};

}  // namespace

std::string LocaleCodePage() {
  const char* Name = nl_langinfo(CODESET);
  return Name != nullptr ? Name : "";
}

bool LocaleIsUtf8() { return IsUtf8Name(LocaleCodePage()); }

std::string DefaultLegacyCodePage() { return "GB18030"; }

std::u16string AnsiToWide(std::string_view Text) {
  const std::string CodePage = LocaleCodePage();
  if (Text.empty()) return {};
  if (IsUtf8Name(CodePage)) return Utf8ToWide(Text);
  TIconv Cd("UTF-16LE", CodePage);
  if (!Cd.IsOpen()) return Utf8ToWide(Text);
  std::string Bytes;
  // Each unconvertible byte becomes FD FF, which is U+FFFD in UTF-16LE. Only one byte is skipped
  // each time, so n bad bytes give n replacement characters.
  Cd.Convert(Text, Bytes, [](std::string& Out, std::string_view) {
    Out += '\xFD';
    Out += '\xFF';
    return size_t{1};
  });
  // The units are assembled little-endian from byte pairs; an odd trailing byte would be dropped
  // by the division.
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
    // The skip length comes from the UTF-8 lead byte. For example, "€" (E2 82 AC) in a code page
    // without it becomes one "?" and skips three bytes.
    return size_t{Lead >= 0xF0 ? 4u : Lead >= 0xE0 ? 3u : Lead >= 0xC0 ? 2u : 1u};
  });
  return Out;
}

std::optional<std::string> ConvertCodePage(std::string_view Text, const std::string& FromCodePage,
                                           const std::string& ToCodePage) {
  TIconv Cd(ToCodePage, FromCodePage);
  if (!Cd.IsOpen()) return std::nullopt;
  std::string Out;
  // The handler returns 0, so the first unconvertible sequence fails the whole conversion; only
  // exact results come back.
  if (!Cd.Convert(Text, Out, [](std::string&, std::string_view) { return size_t{0}; })) return std::nullopt;
  return Out;
}

}  // namespace zelk
