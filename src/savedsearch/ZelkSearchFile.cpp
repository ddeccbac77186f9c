/*
 * Writes and reads saved search files. A file starts with a "[ZelkSearch]" line, then key=value
 * sections with the format number, save time and search fields, then a "[Results]" section whose
 * Count line comes before one escaped full path per line. SearchFileHeader and AppendResultLine
 * write that order. ParseSearchFile gathers the sections into maps, checks the format number as
 * soon as it is read, applies the [Search] keys, then splits each result line at its last "/" and
 * decodes folder and name. Every failure returns a result that holds only an error text, with a
 * line number where one is known.
 */
#include "ZelkSearchFile.h"

#include "ZelkSearchFileText.h"

#include <QDir>
#include <QFile>

#include <charconv>
#include <cstring>
#include <map>

namespace zelk::saved {
namespace {

const char* TriStateName(TTriState State) {
  switch (State) {
    case TTriState::Unchecked: return "unchecked";
    case TTriState::Checked: return "checked";
    // Grayed and any value outside the enum both give "grayed".
    case TTriState::Grayed: break;
  }
  return "grayed";
}

void AppendKey(std::string& Out, const char* Key, QStringView Value) {
  Out += Key;
  Out += '=';
  // Text values are escaped; the std::string overload writes values that are already plain.
  AppendEscaped(Out, Value);
  Out += '\n';
}

void AppendKey(std::string& Out, const char* Key, const std::string& Value) {
  Out += Key;
  Out += '=';
  Out += Value;
  Out += '\n';
}

std::string Flag(bool On) { return On ? "1" : "0"; }

// Splits the content into lines without copying; a trailing "\r" is dropped.
class TLineReader {
public:
  explicit TLineReader(QByteArrayView Content) : FRest(Content) {}

  bool Next(QByteArrayView& Line) {
    if (FRest.isEmpty()) return false;
    ++FNumber;
    // Only "\n" splits lines, and the "\r" of "\r\n" is dropped below. A last line without "\n" is
    // still returned, while "a\n" gives one line, not a trailing empty one.
    const qsizetype End = FRest.indexOf('\n');
    Line = End < 0 ? FRest : FRest.first(End);
    FRest = End < 0 ? QByteArrayView() : FRest.sliced(End + 1);
    if (Line.endsWith('\r')) Line.chop(1);
    return true;
  }
  int Number() const { return FNumber; }
  bool AtEnd() const { return FRest.isEmpty(); }

private:
  QByteArrayView FRest;
  int FNumber = 0;
};

template <typename T>
std::optional<T> ParseNumber(QByteArrayView Text) {
  T Value{};
  const auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // Empty text and trailing characters are rejected, so "" and "12x" both fail, as do a leading
  // "+" or a space.
  if (Ec != std::errc() || End != Text.data() + Text.size() || Text.isEmpty()) return std::nullopt;
  return Value;
}

// A value with the number of its line.
struct TValue {
  QByteArray Text;
  int Line = 0;
};
using TSection = std::map<QByteArray, TValue>;

// Applies the [Search] keys to Fields; returns the first key whose value is
// bad, or nothing.
const TSection::value_type* ApplySearchKeys(const TSection& Keys, TSearchFields& Fields) {
  // std::map visits keys in sorted order, so the bad key reported is the first by sort order, not
  // by position in the file.
  for (const auto& Entry : Keys) {
    const QByteArray& Key = Entry.first;
    const QByteArray& Value = Entry.second.Text;
    bool Ok = true;
    const auto Bool = [&](bool& Target) {
      // Any value other than "0" or "1" makes Ok false, and the parse then fails.
      Ok = Value == "0" || Value == "1";
      Target = Value == "1";
    };
    const auto Int = [&](auto& Target, auto Min, auto Max) {
      const auto Number = ParseNumber<std::decay_t<decltype(Target)>>(Value);
      // The range is checked after parsing as the field's own type. For example, TimeType "3" is
      // rejected, and a value that overflows the type fails in from_chars.
      Ok = Number && *Number >= Min && *Number <= Max;
      if (Ok) Target = *Number;
    };
    const auto Text = [&](QString& Target) {
      const auto Decoded = Unescape(Value);
      Ok = Decoded.has_value();
      if (Ok) Target = *Decoded;
    };
    const auto Tri = [&](TTriState& Target) {
      if (Value == "checked")
        Target = TTriState::Checked;
      else if (Value == "unchecked")
        Target = TTriState::Unchecked;
      else if (Value == "grayed")
        Target = TTriState::Grayed;
      else
        Ok = false;
    };
    const auto Time = [&](TLocalTime& Target) {
      const auto Parsed = ParseDateTimeText(QString::fromUtf8(Value));
      Ok = Parsed.has_value();
      if (Ok) Target = *Parsed;
    };
    if (Key == "Mask")
      Text(Fields.Mask);
    else if (Key == "Contains")
      Text(Fields.Phrase);
    else if (Key == "Paths")
      Text(Fields.Location);
    else if (Key == "Subfolders")
      Bool(Fields.Subfolders);
    else if (Key == "Accurate")
      Bool(Fields.Accurate);
    else if (Key == "SizeOn")
      Bool(Fields.SizeOn);
    else if (Key == "SizeType")
      Int(Fields.SizeType, -1, 1);
    else if (Key == "SizeKB")
      Int(Fields.SizeKilobytes, std::int64_t(0), std::int64_t(INT32_MAX));
    else if (Key == "TimeOn")
      Bool(Fields.TimeOn);
    else if (Key == "TimeType")
      Int(Fields.TimeType, -1, 2);
    else if (Key == "TimeBegin")
      Time(Fields.TimeBegin);
    else if (Key == "TimeEnd")
      Time(Fields.TimeEnd);
    else if (Key == "AttributesOn")
      Bool(Fields.AttributesOn);
    else if (Key == "Archive")
      Tri(Fields.Archive);
    else if (Key == "Hidden")
      Tri(Fields.Hidden);
    else if (Key == "System")
      Tri(Fields.System);
    else if (Key == "Temporary")
      Tri(Fields.Temporary);
    else if (Key == "AdvanceOn")
      Bool(Fields.AdvanceOn);
    else if (Key == "CaseSensitive")
      Bool(Fields.CaseSensitive);
    else if (Key == "WholeWord")
      Bool(Fields.WholeWord);
    // Keys this program does not know were added by a later program of
    // the same format; they are left alone.
    if (!Ok) return &Entry;
  }
  // Every key had an acceptable value.
  return nullptr;
}

TSearchFileReadResult Refuse(const QString& Reason) {
  TSearchFileReadResult Result;
  Result.Error = Reason;
  return Result;
}

TSearchFileReadResult Corrupt(int Line, const QString& What) {
  // Corrupt files are named with the line and the problem in one message.
  return Refuse(QStringLiteral("文件已损坏 (第 %1 行): %2").arg(Line).arg(What));
}

}  // namespace

std::string SearchFileHeader(const TSearchFields& F, const QDateTime& SavedAt, size_t ResultCount) {
  std::string Out;
  Out += "[ZelkSearch]\n";
  // Format is written first, so a reader meets it before the fields that depend on it.
  AppendKey(Out, "Format", std::to_string(SearchFileFormat));
  if (SavedAt.isValid())
    AppendKey(Out, "Saved", SavedAt.toOffsetFromUtc(SavedAt.offsetFromUtc()).toString(Qt::ISODate).toStdString());
  Out += "[Search]\n";
  AppendKey(Out, "Mask", F.Mask);
  AppendKey(Out, "Contains", F.Phrase);
  AppendKey(Out, "Paths", F.Location);
  AppendKey(Out, "Subfolders", Flag(F.Subfolders));
  AppendKey(Out, "Accurate", Flag(F.Accurate));
  AppendKey(Out, "SizeOn", Flag(F.SizeOn));
  AppendKey(Out, "SizeType", std::to_string(F.SizeType));
  AppendKey(Out, "SizeKB", std::to_string(F.SizeKilobytes));
  AppendKey(Out, "TimeOn", Flag(F.TimeOn));
  AppendKey(Out, "TimeType", std::to_string(F.TimeType));
  AppendKey(Out, "TimeBegin", DateTimeText(F.TimeBegin).toStdString());
  AppendKey(Out, "TimeEnd", DateTimeText(F.TimeEnd).toStdString());
  AppendKey(Out, "AttributesOn", Flag(F.AttributesOn));
  AppendKey(Out, "Archive", TriStateName(F.Archive));
  AppendKey(Out, "Hidden", TriStateName(F.Hidden));
  AppendKey(Out, "System", TriStateName(F.System));
  AppendKey(Out, "Temporary", TriStateName(F.Temporary));
  AppendKey(Out, "AdvanceOn", Flag(F.AdvanceOn));
  AppendKey(Out, "CaseSensitive", Flag(F.CaseSensitive));
  AppendKey(Out, "WholeWord", Flag(F.WholeWord));
  Out += "[Results]\n";
  // The reader relies on this count and expects exactly that many result lines.
  AppendKey(Out, "Count", std::to_string(ResultCount));
  return Out;
}

void AppendResultLine(std::string& Out, QStringView Folder, QStringView Name) {
  AppendEscaped(Out, Folder);
  AppendEscaped(Out, Name);
  Out += '\n';
}

TSearchFileReadResult ParseSearchFile(QByteArrayView Content) {
  // A UTF-8 byte-order mark is skipped.
  if (Content.startsWith("\xEF\xBB\xBF")) Content = Content.sliced(3);
  TLineReader Lines(Content);
  QByteArrayView Line;
  // The first line must be exactly "[ZelkSearch]", with no spaces.
  if (!Lines.Next(Line) || Line != "[ZelkSearch]") return Refuse(QStringLiteral("这不是ZelkSearch的搜索文件."));

  // The sections before [Results], key by key.
  std::map<QByteArray, TSection> Sections;
  QByteArray Section = "ZelkSearch";
  bool InResults = false;
  // The loop stops right after the [Results] header, leaving the Count line to be read below.
  while (!InResults && Lines.Next(Line)) {
    if (Line.isEmpty()) continue;
    if (Line.startsWith('[') && Line.endsWith(']')) {
      // Any bracketed line opens a section; sections that are not read later are kept but ignored.
      Section = Line.sliced(1, Line.size() - 2).toByteArray();
      InResults = Section == "Results";
      continue;
    }
    const qsizetype Equals = Line.indexOf('=');
    // Equals <= 0 rejects both a line without "=" and an empty key such as "=x".
    if (Equals <= 0) return Corrupt(Lines.Number(), QStringLiteral("应为 \"键=值\""));
    // A repeated key keeps its last value and line.
    Sections[Section][Line.first(Equals).toByteArray()] = {Line.sliced(Equals + 1).toByteArray(), Lines.Number()};
    // The format is checked as soon as it is known, so that a newer file
    // is named as such rather than as corrupt.
    if (Section == "ZelkSearch" && Line.first(Equals) == "Format") {
      const auto Format = ParseNumber<int>(Line.sliced(Equals + 1));
      if (!Format || *Format < 1) return Corrupt(Lines.Number(), QStringLiteral("格式版本无效"));
      if (*Format > SearchFileFormat)
        return Refuse(QStringLiteral("此搜索文件由较新版本的程序保存 (格式 %1), 本程序只能打开格式 %2 及以前的文件.")
                          .arg(*Format)
                          .arg(SearchFileFormat));
    }
  }
  // operator[] inserts an empty section when there is none, so the next check reports the missing
  // Format.
  const auto& Header = Sections["ZelkSearch"];
  if (!Header.contains("Format")) return Corrupt(Lines.Number(), QStringLiteral("缺少格式版本"));
  if (!InResults) return Corrupt(Lines.Number(), QStringLiteral("缺少 [Results] 部分"));

  TSavedSearch Search;
  if (const auto Saved = Header.find("Saved"); Saved != Header.end()) {
    Search.SavedAt = QDateTime::fromString(QString::fromUtf8(Saved->second.Text), Qt::ISODate);
    if (!Search.SavedAt.isValid()) return Corrupt(Saved->second.Line, QStringLiteral("保存时间无效"));
  }
  // Keys missing from [Search] leave the field's default.
  if (const auto* Bad = ApplySearchKeys(Sections["Search"], Search.Fields))
    return Corrupt(Bad->second.Line, QStringLiteral("%1 的值无效").arg(QString::fromUtf8(Bad->first)));

  // Count must be the very next line after [Results]; a blank line there counts as missing.
  if (!Lines.Next(Line) || !Line.startsWith("Count=")) return Corrupt(Lines.Number(), QStringLiteral("缺少结果数目"));
  const auto Count = ParseNumber<qsizetype>(Line.sliced(6));
  if (!Count || *Count < 0) return Corrupt(Lines.Number(), QStringLiteral("结果数目无效"));
  // The count is not trusted for the reservation: a damaged file must not
  // make the reader reserve more than the file can hold.
  Search.Results.reserve(std::min<qsizetype>(*Count, Content.size() / 2 + 1));
  // The escapes never write "/", so a line splits into folder and name at
  // its last "/" before it is decoded. Results of one folder share one
  // folder string, as after a search, and its text is decoded once.
  QByteArrayView LastFolderBytes;
  QString LastFolder;
  for (qsizetype I = 0; I < *Count; ++I) {
    if (!Lines.Next(Line))
      return Corrupt(Lines.Number() + 1, QStringLiteral("文件不完整: 应有 %1 个结果, 只有 %2 个").arg(*Count).arg(I));
    const qsizetype Slash = Line.lastIndexOf('/');
    // A line with no "/" or ending in "/", such as "/tmp/", has no name and is rejected.
    if (Slash < 0 || Slash + 1 == Line.size()) return Corrupt(Lines.Number(), QStringLiteral("不是文件的完整路径"));
    const QByteArrayView FolderBytes = Line.first(Slash + 1);
    // Raw bytes are compared with the previous folder's bytes. Both views point into Content, so
    // they stay valid.
    if (I == 0 || FolderBytes.size() != LastFolderBytes.size() ||
        std::memcmp(FolderBytes.data(), LastFolderBytes.data(), size_t(FolderBytes.size())) != 0) {
      auto Folder = Unescape(FolderBytes);
      if (!Folder) return Corrupt(Lines.Number(), QStringLiteral("转义序列无效"));
      // A relative path would be taken from wherever the program runs.
      if (!QDir::isAbsolutePath(*Folder)) return Corrupt(Lines.Number(), QStringLiteral("不是文件的完整路径"));
      LastFolder = std::move(*Folder);
      LastFolderBytes = FolderBytes;
    }
    auto Name = Unescape(Line.sliced(Slash + 1));
    if (!Name) return Corrupt(Lines.Number(), QStringLiteral("转义序列无效"));
    // A decoded name with "/" would name a file in a subfolder, so it is rejected.
    if (Name->contains(u'/')) return Corrupt(Lines.Number(), QStringLiteral("名称中有 \"/\""));
    // Every result of a run of the same folder gets the same LastFolder string.
    Search.Results.append({LastFolder, std::move(*Name)});
  }
  // Only blank lines may follow the counted results.
  while (Lines.Next(Line))
    if (!Line.isEmpty()) return Corrupt(Lines.Number(), QStringLiteral("结果之后有多余的内容"));

  TSearchFileReadResult Result;
  Result.Search = std::move(Search);
  return Result;
}

TSearchFileReadResult ReadSearchFile(const QString& FileName) {
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly))
    return Refuse(QStringLiteral("无法打开 %1: %2").arg(FileName, File.errorString()));
  const QByteArray Content = File.readAll();
  // A read error after a successful open is reported too, instead of parsing partial content.
  if (File.error() != QFileDevice::NoError)
    return Refuse(QStringLiteral("无法读取 %1: %2").arg(FileName, File.errorString()));
  return ParseSearchFile(Content);
}

}  // namespace zelk::saved
