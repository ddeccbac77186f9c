#pragma once
// An ini file read and written through the Windows private-profile functions
// (GetPrivateProfileStringW, WritePrivateProfileStringW), the settings store's
// file on Windows without Qt. Text is UTF-8 here.
//
// The rules are the system's, taken as they come: section and key names
// compare without regard to letter case; blanks around keys and values do not
// count; a value in one pair of quotation marks loses them; every write reaches
// the file at once and every read sees the file as it is. On top of them:
//   - Integers are decimal ("$" or "0x" before hexadecimal digits is accepted
//     too), within 32 bits; a missing key or a value that is not an integer
//     reads as the caller's default. Booleans are written "1" and "0"; any
//     integer other than 0 reads as true.
//   - A value, key or section name that would break the file's structure is
//     refused with EProfileIniError and nothing is written: a line break or NUL
//     anywhere; in a key "=" or a first character "[" or ";"; in a section
//     name "]"; empty names.
//   - A file that does not exist yet is created as UTF-16 text with a
//     byte-order mark, which the private-profile functions then keep, so that
//     names outside the ANSI code page survive. An existing ANSI file stays ANSI.
//   - A write that the system refuses (no such folder, no right) throws
//     EProfileIniError naming the file.
//
// Threads: one thread at a time per file (the program uses it on the UI thread).

#include <stdexcept>
#include <string>
#include <vector>

class EProfileIniError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TZelkProfileIniFile {
public:
  explicit TZelkProfileIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
  int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  // The section's key names in file order; empty for an absent section.
  std::vector<std::string> ReadSection(const std::string& Section) const;

  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);

  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
};
