#pragma once
// Ini files as the program's settings store reads and writes them.
//
// TZelkIniFile works on a file on disk and keeps nothing in memory: every read
// opens the file and sees it as it is now, every write reads the file, changes
// one line (or adds one) and replaces the whole file atomically. TZelkMemIniFile
// applies the very same rules to a text kept in memory that never touches a disk.
//
// Format and reading rules
//   - "[Name]" (blanks allowed around it) opens a section; "key=value" lines
//     follow. Blanks around the key, around "=" and at the end of the value do
//     not count. Lines whose first visible character is ";" or "#" are comments;
//     lines without "=" and lines before the first section belong to no key.
//   - Section and key names compare without regard to letter case. When a key
//     stands twice, the first one counts; sections of the same name count as one.
//   - A value in one pair of quotation marks ("..." or '...') loses them.
//   - Integers are decimal ("$" or "0x" before hexadecimal digits is accepted
//     too), within 32 bits. A value that is not an integer reads as the
//     caller's default, and so does a missing file, section or key. Booleans
//     are stored as "1" and "0"; any integer other than 0 reads as true.
//   - Only blanks and tabs are trimmed: other white space (an ideographic
//     space, say) belongs to the value.
//   - The file is UTF-8 text; a byte-order mark and each line's own line end
//     ("\n" or "\r\n") are kept.
//
// Writing rules
//   - A write changes only the line of its key (written as "key=value" with the
//     key's spelling in the file) or adds the key at the end of its section, or
//     the section at the end of the file. Every other line stays byte for byte.
//   - A string value with blanks at either end, or one that begins and ends with
//     the same quotation mark, is written inside double quotes so that it reads
//     back exactly as written. Any other value is written verbatim.
//   - A value, key or section name that would break the file's structure is
//     refused with EIniFileException and nothing is written: any line break
//     ("\r" or "\n") or NUL character; in a key, "=" or a first character
//     "[", ";" or "#"; in a section name, "]". Empty names are refused too.
//   - The new file is written beside the old one and renamed over it, so a crash
//     or a full disk leaves the old file whole. A folder that does not exist yet
//     is created. Any failure throws EIniFileException and leaves the file as it
//     was; so does a file that exists but cannot be read, which is never replaced.
//
// Batches: between BeginUpdate and the matching EndUpdate (they nest) writes
// change a copy of the text in memory, checked and refused one by one as
// above, and reads see that copy; the outermost EndUpdate saves it in one
// atomic replacement, and only when it changed. So a run of writes costs one
// file write, one flush to disk and one rename instead of one of each per key.
// Outside a batch every write is saved at once.
//
// Cost: every call reads the whole file, which is a few kilobytes. Not thread
// safe: one thread at a time per object (the program uses the store only on the
// UI thread).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Raised by a write that could not be made. what() names the file and the cause.
class EIniFileException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The read and write operations shared by the file and the in-memory kind.
class TZelkCustomIniFile {
public:
  virtual ~TZelkCustomIniFile() = default;
  TZelkCustomIniFile(const TZelkCustomIniFile&) = delete;
  TZelkCustomIniFile& operator=(const TZelkCustomIniFile&) = delete;

  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
  int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
  bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
  // Replaces Strings with the section's key names, once each, in file order; an
  // absent section gives an empty list.
  void ReadSection(const QString& Section, QStringList& Strings) const;
  QStringList ReadSection(const QString& Section) const;
  bool SectionExists(const QString& Section) const;
  bool ValueExists(const QString& Section, const QString& Ident) const;

  // Each write throws EIniFileException when it cannot be made (see above).
  void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  void WriteInteger(const QString& Section, const QString& Ident, int Value);
  void WriteBool(const QString& Section, const QString& Ident, bool Value);

  // Opens a batch of writes (see above); calls nest.
  void BeginUpdate();
  // Closes a batch; the outermost call saves the changed text and throws
  // EIniFileException when that fails, the file then keeping its old text. The
  // batch is over either way.
  void EndUpdate();

  const QString& FileName() const { return FFileName; }

protected:
  explicit TZelkCustomIniFile(const QString& FileName) : FFileName(FileName) {}

  // The current text; an absent store gives an empty text.
  virtual QByteArray LoadText() const = 0;
  // The text to write a change into: like LoadText, but throws when the old
  // text exists and cannot be read (so that a write never loses it).
  virtual QByteArray LoadTextForUpdate() const = 0;
  // Replaces the whole text; throws EIniFileException on failure.
  virtual void SaveText(const QByteArray& Text) = 0;

private:
  // The text that reads see: the batch's copy while one is open, else the store's.
  QByteArray CurrentText() const;

  QString FFileName;
  int FUpdateDepth = 0;
  std::optional<QByteArray> FPending;  // the batch's text, once a write has loaded it
  bool FPendingChanged = false;
};

// An ini file on disk, read and written on every call (no cache). The file need
// not exist; it comes into being with the first write and is never deleted.
class TZelkIniFile final : public TZelkCustomIniFile {
public:
  explicit TZelkIniFile(const QString& FileName) : TZelkCustomIniFile(FileName) {}

protected:
  QByteArray LoadText() const override;
  QByteArray LoadTextForUpdate() const override;
  void SaveText(const QByteArray& Text) override;
};

// An ini table in memory with an empty file name; it is neither loaded from nor
// saved to disk and lives as long as the object.
class TZelkMemIniFile final : public TZelkCustomIniFile {
public:
  TZelkMemIniFile() : TZelkCustomIniFile(QString()) {}

  // The whole text, as a file of this table would hold it.
  const QByteArray& Text() const { return FText; }
  void SetText(const QByteArray& Text) { FText = Text; }

protected:
  QByteArray LoadText() const override { return FText; }
  QByteArray LoadTextForUpdate() const override { return FText; }
  void SaveText(const QByteArray& Text) override { FText = Text; }

private:
  QByteArray FText;
};
