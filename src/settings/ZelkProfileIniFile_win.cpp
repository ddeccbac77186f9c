/*
 * Reads and writes ini values through the Win32 private-profile functions, converting UTF-8 to
 * UTF-16 on the way in and back on the way out. Reads go through ProfileString, which retries with
 * a larger buffer until the answer fits. ReadInteger and ReadBool build on ReadString, each with
 * its own sentinel default so a missing key can be told apart from a stored one. Writes first pass
 * RefusedWrite, then create a missing file with a byte-order mark, then quote values whose edge
 * blanks or quotes would be lost. A refusal or a system failure throws EProfileIniError. No state
 * is kept beyond the file name.
 */
#include "ZelkProfileIniFile_win.h"

#include <windows.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/CodePage.h"

namespace {

// wchar_t is 16 bits on Windows, so the UTF-16 units are copied one for one into the wstring.
std::wstring Wide(std::string_view Utf8) {
  const std::u16string Text = zelk::Utf8ToWide(Utf8);
  return std::wstring(Text.begin(), Text.end());
}

std::string Narrow(std::wstring_view Text) {
  return zelk::WideToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(Text.data()), Text.size()));
}

[[noreturn]] void Fail(const std::string& FileName, const std::string& Why) {
  throw EProfileIniError("Unable to write to " + FileName + ": " + Why);
}

// Why Section, Ident and Value cannot be written; empty when they can.
std::string RefusedWrite(std::string_view Section, std::string_view Ident, std::string_view Value) {
  // The explicit length 3 makes NUL part of the set; a plain "\r\n\0" literal would end at the
  // NUL.
  const auto HasBreak = [](std::string_view S) { return S.find_first_of(std::string_view("\r\n\0", 3)) != S.npos; };
  // This check comes first, so Ident[0] below never reads an empty string.
  if (Section.empty() || Ident.empty()) return "empty section or key name";
  if (HasBreak(Section) || HasBreak(Ident) || HasBreak(Value)) return "a line break or NUL character";
  if (Section.find(']') != Section.npos) return "\"]\" in a section name";
  if (Ident.find('=') != Ident.npos || Ident[0] == '[' || Ident[0] == ';') return "a key that the file cannot hold";
  return {};
}

std::optional<int> ParseInteger(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
  bool Negative = false;
  if (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) {
    Negative = Text[0] == '-';
    Text.remove_prefix(1);
  }
  int Base = 10;
  if (Text.starts_with("$")) {
    Base = 16;
    Text.remove_prefix(1);
  } else if (Text.starts_with("0x") || Text.starts_with("0X")) {
    Base = 16;
    Text.remove_prefix(2);
  }
  if (Text.empty()) return std::nullopt;
  uint64_t Magnitude = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Magnitude, Base);
  // from_chars takes no sign or prefix of its own, so "--5" and "$-1" fail here. Trailing text
  // such as "12ab" in decimal leaves End short of the end and fails as well.
  if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
  // Hexadecimal may spell a negative number in its 32 bits ($FFFFFFFF is -1).
  if (Base == 16 && !Negative && Magnitude <= UINT32_MAX) return static_cast<int32_t>(static_cast<uint32_t>(Magnitude));
  // A negative magnitude may reach 2147483648, so "-2147483648" reads, while "2147483648" is
  // refused.
  if (Magnitude > (Negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1)) return std::nullopt;
  return static_cast<int>(Negative ? -static_cast<int64_t>(Magnitude) : static_cast<int64_t>(Magnitude));
}

// GetPrivateProfileStringW into a buffer that grows until the answer fits.
// Reserve is what the function keeps back when it cuts: 1 for a value, 2 for
// a list of names.
std::wstring ProfileString(const wchar_t* Section, const wchar_t* Key, const wchar_t* Default, const std::wstring& File,
                           DWORD Reserve) {
  std::wstring Buffer(256, L'\0');
  while (true) {
    const DWORD Got =
        GetPrivateProfileStringW(Section, Key, Default, Buffer.data(), static_cast<DWORD>(Buffer.size()), File.c_str());
    // When the function cuts, it answers the buffer size minus Reserve, so a lower count proves
    // the whole text came back. For example, 256 units and a 255-unit value give 255, which looks
    // cut, so the buffer grows to 1024 and the call repeats. Past 16M units, the cut text is kept.
    if (Got + Reserve < Buffer.size() || Buffer.size() >= (1u << 24)) {
      Buffer.resize(Got);
      return Buffer;
    }
    Buffer.assign(Buffer.size() * 4, L'\0');
  }
}

// A new file starts as UTF-16 with a byte-order mark (see the header).
void CreateUnicodeFile(const std::wstring& File) {
  const HANDLE Handle =
      CreateFileW(File.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CREATE_NEW fails when the file exists, so an existing file is never rewritten here, whatever
  // its encoding.
  if (Handle == INVALID_HANDLE_VALUE) return;  // it exists, or the write below reports the cause
  static constexpr unsigned char Mark[] = {0xFF, 0xFE};
  DWORD Written = 0;
  WriteFile(Handle, Mark, sizeof Mark, &Written, nullptr);
  CloseHandle(Handle);
}

}  // namespace

std::string TZelkProfileIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                            const std::string& Default) const {
  // A unique default tells a missing key from one that holds the default's text.
  static constexpr wchar_t Missing[] = L"\x1\x2\x3 missing";
  // Reserve 1, because a single value ends with one NUL.
  const std::wstring Value = ProfileString(Wide(Section).c_str(), Wide(Ident).c_str(), Missing, Wide(FFileName), 1);
  return Value == Missing ? Default : Narrow(Value);
}

int TZelkProfileIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const {
  static constexpr char Missing[] = "\x1 missing";
  const std::string Value = ReadString(Section, Ident, Missing);
  // The value is compared with this sentinel, not with Default, so a stored value equal to the
  // caller's default text is still parsed.
  if (Value == Missing) return Default;
  // A value that is present but not an integer, such as "abc" or "1.5", also yields Default.
  return ParseInteger(Value).value_or(Default);
}

bool TZelkProfileIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  // Any non-zero integer reads as true, including negative and hexadecimal ones.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

std::vector<std::string> TZelkProfileIniFile::ReadSection(const std::string& Section) const {
  // Reserve 2, because with no key the function returns each name ending in NUL, followed by one
  // more NUL.
  const std::wstring Names = ProfileString(Wide(Section).c_str(), nullptr, L"", Wide(FFileName), 2);
  std::vector<std::string> Result;
  size_t Start = 0;
  // The names are split on NUL and empty pieces are skipped, so a trailing NUL adds no name.
  while (Start < Names.size()) {
    size_t End = Names.find(L'\0', Start);
    if (End == std::wstring::npos) End = Names.size();
    if (End > Start) Result.push_back(Narrow(std::wstring_view(Names).substr(Start, End - Start)));
    Start = End + 1;
  }
  return Result;
}

void TZelkProfileIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (const std::string Why = RefusedWrite(Section, Ident, Value); !Why.empty()) Fail(FFileName, Why);
  const std::wstring File = Wide(FFileName);
  // Creation is tried whenever the attributes cannot be read. If CreateUnicodeFile fails quietly,
  // the write below reports the cause.
  if (GetFileAttributesW(File.c_str()) == INVALID_FILE_ATTRIBUTES) CreateUnicodeFile(File);
  // A value with blanks at either end, or in quotation marks of its own,
  // would lose them on reading: quoted once more, it reads back as written.
  std::string Stored = Value;
  const bool EdgeBlank =
      !Value.empty() && (Value.front() == ' ' || Value.front() == '\t' || Value.back() == ' ' || Value.back() == '\t');
  const bool OwnQuotes =
      Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front();
  // For example, " a" is stored with a pair of double quotes around it and reads back as " a". A
  // value already in double quotes gets a second pair, so only the outer pair is stripped on
  // reading.
  if (EdgeBlank || OwnQuotes) Stored = '"' + Value + '"';
  // On failure, the number from GetLastError goes into the exception text.
  if (!WritePrivateProfileStringW(Wide(Section).c_str(), Wide(Ident).c_str(), Wide(Stored).c_str(), File.c_str()))
    Fail(FFileName, "system error " + std::to_string(GetLastError()));
}

void TZelkProfileIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  // The value is always written in decimal, so ReadInteger reads it back unchanged.
  WriteString(Section, Ident, std::to_string(Value));
}

void TZelkProfileIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}
