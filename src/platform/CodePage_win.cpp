#include "CodePage.h"

#include "CharDecoder.h"

// Code pages through MultiByteToWideChar and WideCharToMultiByte. The
// program's narrow strings are UTF-8 here; the ANSI code page comes from GetACP.

#include <windows.h>

#include <cctype>
#include <charconv>

namespace zelk {
namespace {

constexpr UINT Utf16LittleEndian = 1200;  // not a code page MultiByteToWideChar takes
constexpr UINT Gb18030 = 54936;
constexpr UINT Gbk = 936;

std::string Upper(std::string_view Name) {
  std::string Out(Name);
  for (char& C : Out) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return Out;
}

// The code page number of an iconv-style name; 0 when the name is unknown.
UINT CodePageNumber(const std::string& Name) {
  const std::string N = Upper(Name);
  if (N == "UTF-8" || N == "UTF8") return CP_UTF8;
  if (N == "UTF-16LE") return Utf16LittleEndian;
  if (N == "GB18030") return Gb18030;
  if (N == "GBK" || N == "GB2312" || N == "EUC-CN") return 936;
  if (N == "BIG5") return 950;
  if (N == "SHIFT_JIS" || N == "SJIS") return 932;
  if (N == "EUC-KR") return 949;
  if (N == "ISO-8859-1" || N == "LATIN1") return 28591;
  if (N == "US-ASCII" || N == "ASCII") return 20127;
  for (std::string_view Prefix : {"CP", "WINDOWS-", "IBM"}) {
    if (N.rfind(Prefix, 0) != 0) continue;
    UINT Number = 0;
    const char* Begin = N.data() + Prefix.size();
    const char* End = N.data() + N.size();
    const auto [Ptr, Error] = std::from_chars(Begin, End, Number);
    if (Error == std::errc() && Ptr == End && Begin != End) return Number;
  }
  return 0;
}

// Decodes Text; strict: fails on bytes the code page cannot decode.
std::optional<std::wstring> Decode(std::string_view Text, UINT CodePage, bool Strict) {
  if (Text.empty()) return std::wstring();
  if (CodePage == Utf16LittleEndian) {
    if (Text.size() % 2 != 0) return std::nullopt;
    std::wstring Out(Text.size() / 2, L'\0');
    for (size_t I = 0; I < Out.size(); ++I)
      Out[I] = static_cast<wchar_t>(static_cast<unsigned char>(Text[2 * I]) |
                                    (static_cast<unsigned char>(Text[2 * I + 1]) << 8));
    return Out;
  }
  const DWORD Flags = Strict ? MB_ERR_INVALID_CHARS : 0;
  const int Size = static_cast<int>(Text.size());
  const int Need = MultiByteToWideChar(CodePage, Flags, Text.data(), Size, nullptr, 0);
  if (Need <= 0) return std::nullopt;
  std::wstring Out(static_cast<size_t>(Need), L'\0');
  MultiByteToWideChar(CodePage, Flags, Text.data(), Size, Out.data(), Need);
  return Out;
}

// Encodes Text; characters the code page cannot hold become its default
// character ("?"), and a strict caller checks the round trip.
std::optional<std::string> Encode(std::wstring_view Text, UINT CodePage) {
  if (Text.empty()) return std::string();
  if (CodePage == Utf16LittleEndian) {
    std::string Out;
    for (wchar_t C : Text) {
      Out += static_cast<char>(C & 0xFF);
      Out += static_cast<char>((C >> 8) & 0xFF);
    }
    return Out;
  }
  const int Size = static_cast<int>(Text.size());
  const int Need = WideCharToMultiByte(CodePage, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr);
  if (Need <= 0) return std::nullopt;
  std::string Out(static_cast<size_t>(Need), '\0');
  WideCharToMultiByte(CodePage, 0, Text.data(), Size, Out.data(), Need, nullptr, nullptr);
  return Out;
}

// Whether GBK text holds the single byte 0x80 (a trail byte 0x80 is no such thing).
bool HasGbkEuroSign(std::string_view Text) {
  for (size_t I = 0; I < Text.size(); ++I) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    if (Byte == 0x80) return true;
    if (Byte > 0x80) ++I;  // a lead byte: skip its trail byte
  }
  return false;
}

}  // namespace

std::string LocaleCodePage() { return "UTF-8"; }

bool LocaleIsUtf8() { return true; }

std::string DefaultLegacyCodePage() { return "CP" + std::to_string(GetACP()); }

std::u16string AnsiToWide(std::string_view Text) { return Utf8ToWide(Text); }

std::string WideToAnsi(std::u16string_view Text) { return WideToUtf8(Text); }

std::optional<std::string> ConvertCodePage(std::string_view Text, const std::string& FromCodePage,
                                           const std::string& ToCodePage) {
  UINT From = CodePageNumber(FromCodePage);
  UINT To = CodePageNumber(ToCodePage);
  // A system without GB18030 (wine) still has its two-byte part, which is
  // code page 936 except for its one single byte above ASCII, 0x80 (the euro
  // sign in 936, not a character in GB18030). Characters beyond it then
  // cannot be converted, which the round trip below reports.
  const bool Gb18030Missing = !IsValidCodePage(Gb18030);
  const bool FromGbk = Gb18030Missing && From == Gb18030;
  const bool ToGbk = Gb18030Missing && To == Gb18030;
  if (FromGbk) From = Gbk;
  if (ToGbk) To = Gbk;
  if (From == 0 || To == 0 || !IsValidCodePage(From == Utf16LittleEndian ? CP_UTF8 : From) ||
      !IsValidCodePage(To == Utf16LittleEndian ? CP_UTF8 : To))
    return std::nullopt;
  const std::optional<std::wstring> Wide = Decode(Text, From, true);
  if (!Wide) return std::nullopt;
  std::optional<std::string> Out = Encode(*Wide, To);
  // Exact only: a character that the target cannot hold came out as a
  // substitute, which the way back shows.
  if (!Out || Decode(*Out, To, false) != Wide) return std::nullopt;
  if ((FromGbk && HasGbkEuroSign(Text)) || (ToGbk && HasGbkEuroSign(*Out))) return std::nullopt;
  return Out;
}

// --- TCharDecoder ----------------------------------------------------------------

TCharDecoder::TCharDecoder(const std::string& CodePage) {
  UINT Number = CodePageNumber(CodePage);
  if (Number == Gb18030 && !IsValidCodePage(Gb18030)) Number = Gbk;
  if (Number != 0 && Number != Utf16LittleEndian && IsValidCodePage(Number)) FCodePage = Number;
}

TCharDecoder::~TCharDecoder() = default;

char32_t TCharDecoder::operator()(const uint8_t* Bytes, size_t Count) const {
  constexpr char32_t Replacement = 0xFFFD;
  if (FCodePage == 0 || Count == 0 || Count > 4) return Replacement;
  wchar_t Wide[4];
  const int Got = MultiByteToWideChar(FCodePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(Bytes),
                                      static_cast<int>(Count), Wide, 4);
  if (Got == 1 && (Wide[0] < 0xD800 || Wide[0] > 0xDFFF)) return Wide[0];
  if (Got == 2 && Wide[0] >= 0xD800 && Wide[0] <= 0xDBFF && Wide[1] >= 0xDC00 && Wide[1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(Wide[0]) - 0xD800) << 10) + (Wide[1] - 0xDC00);
  return Replacement;
}

}  // namespace zelk
