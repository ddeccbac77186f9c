/*
 * Builds the preview of one file in three steps: file details, then, when there is a phrase, the
 * matching lines, and then possibly a scaled picture. Matching lines come from the document source
 * when the search read documents and the name is a document kind, and otherwise from the file's
 * bytes. Every kept line goes through MakeZelkPreviewLine, which uses TUtf16Positions to turn the
 * engine's UTF-8 hit offsets into QString positions and cuts long lines around their first hit.
 * Abort is checked between steps, and all reads are bounded by MaxReadBytes and MaxLineBytes.
 */
#include "ZelkPreviewContent.h"

#include "resultdata/ZelkFileDetails.h"
#include "resultdata/ZelkNativePath.h"
#include "resultdata/ZelkResultTexts.h"

#include "search/ContentSearch.h"
#include "search/MatchingLines.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

namespace {

// A line longer than this is cut by the engine; the pane shows far less.
constexpr size_t MaxLineBytes = size_t{64} << 10;

// LegacyCodePage: the code page legacy text was read in.
QString EncodingName(zelk::TTextEncoding Encoding, const std::string& LegacyCodePage) {
  // Legacy text is named by the code page it was decoded with, for example "GB18030".
  switch (Encoding) {
    case zelk::TTextEncoding::Plain: return QStringLiteral("UTF-8");
    case zelk::TTextEncoding::Legacy: return QString::fromStdString(LegacyCodePage);
    case zelk::TTextEncoding::Bytes: return QStringLiteral("原始字节");  // neither UTF-8 nor legacy text
    case zelk::TTextEncoding::Utf8: return QStringLiteral("UTF-8 (带 BOM)");
    case zelk::TTextEncoding::Utf16LE: return QStringLiteral("UTF-16 LE");
    case zelk::TTextEncoding::Utf16BE: return QStringLiteral("UTF-16 BE");
  }
  return {};
}

// Zero or a negative value gives an invalid QDateTime, so the pane can show no time.
QDateTime FromSeconds(int64_t Seconds) { return Seconds > 0 ? QDateTime::fromSecsSinceEpoch(Seconds) : QDateTime(); }

QString AttributeText(uint32_t Attributes) {
  QStringList Names;
  if (Attributes & faReadonly) Names.append(QStringLiteral("只读"));
  if (Attributes & faHidden) Names.append(QStringLiteral("隐藏"));
  if (Attributes & faArchive) Names.append(QStringLiteral("存档"));
  if (Attributes & faReparsePoint) Names.append(QStringLiteral("链接"));
  if (Attributes & faDevice) Names.append(QStringLiteral("设备"));
  return Names.join(QStringLiteral(", "));
}

// For a missing file, only Exists and Problem are set and every other detail keeps its default. A
// link to a folder counts as a folder, and a dangling link has no size.
void ReadDetails(const QByteArray& Native, TZelkPreviewContent& Content) {
  const TZelkFileDetails Details = ReadZelkFileDetails(Native);
  Content.Exists = Details.Exists;
  if (!Details.Exists) {
    Content.Problem = QStringLiteral("找不到该文件(可能已被删除或移动)");
    return;
  }
  Content.IsFolder = (Details.Attributes & faDirectory) != 0 || Details.Link == lkFolder;
  Content.Size = Details.Size;
  Content.HasSize = !Content.IsFolder && Details.Link != lkMissing;
  Content.Modified = FromSeconds(Details.Modified);
  Content.Created = FromSeconds(Details.Created);
  Content.Accessed = FromSeconds(Details.Accessed);
  Content.Attributes = AttributeText(Details.Attributes);
  // The link target is read only for a link, and it is decoded the same way as any other native
  // path.
  if (Details.Link != lkNone) Content.LinkTarget = ZelkDecodePath(ReadZelkLinkTarget(Native).toStdString());
  const QMimeDatabase MimeDb;
  const QString Name = Content.Path.mid(Content.Path.lastIndexOf(u'/') + 1);
  // The list's words for a link: a dangling one is "失效的快捷方式" in both.
  Content.TypeName = ZelkDescribeFileType(Name, Content.IsFolder, MimeDb, TZelkLinkTarget(Details.Link));
}

void ReadLines(const QByteArray& Native, const TZelkPreviewQuery& Query, const zelk::TAbortTest& Abort,
               TZelkPreviewContent& Content) {
  Content.Searched = true;
  // The callback always returns true, so the whole file is still searched after MaxShownLines. The
  // lines past that limit are only counted in MoreLines.
  const auto Keep = [&Content](zelk::TMatchingLine& Line) {
    if (Content.Lines.size() < TZelkPreviewContent::MaxShownLines)
      Content.Lines.append(MakeZelkPreviewLine(Line.Number, Line.Text, Line.Hits));
    else
      ++Content.MoreLines;
    return true;
  };
  try {
    const zelk::TMatchingLines Result =
        zelk::ForEachMatchingLine(Native.toStdString(), Query.Variants, Query.Options, Keep,
                                  TZelkPreviewContent::MaxReadBytes, MaxLineBytes, Abort);
    Content.Binary = Result.Binary;
    Content.EncodingName = EncodingName(Result.Encoding, Query.Variants.LegacyCodePage);
    // A read stopped by Abort is not reported as truncated; only a read stopped by the byte limits
    // is.
    Content.Truncated = !Result.Complete && !Abort();
  } catch (const std::exception& Error) {
    Content.Problem = QStringLiteral("无法读取该文件: ") + QString::fromLocal8Bit(Error.what());
  }
}

// The names of the archive members Part lies in, outermost first.
QString MemberText(const zelk::TExtractedPart& Part) {
  QStringList Names;
  for (const std::string& Name : Part.Members) Names.append(QString::fromUtf8(Name));
  return Names.join(QStringLiteral(" › "));
}

// The matching lines of the text Documents gives for the document at Native,
// part after part. False when the source finds it no document: the file is
// then read as it is.
bool ReadDocumentLines(const QByteArray& Native, const TZelkPreviewQuery& Query, zelk::TDocumentSource& Documents,
                       const zelk::TAbortTest& Abort, TZelkPreviewContent& Content) {
  zelk::TExtractResult Result;
  try {
    // An exception from the source is treated as an unreadable document, and its message is kept
    // as the reason.
    Result = Documents.Extract(Native.toStdString(), Abort);
  } catch (const std::exception& Error) {
    Result.Status = zelk::TExtractStatus::Unreadable;
    Result.Why = Error.what();
  }
  // True on abort keeps the caller from falling back to a plain read, since aborted content is not
  // shown anyway.
  if (Abort()) return true;
  if (Result.Status == zelk::TExtractStatus::NotADocument) return false;
  Content.Searched = true;
  Content.Document = true;
  if (Result.Status == zelk::TExtractStatus::Unreadable) {
    Content.Problem = QStringLiteral("无法读取该文档: ") + QString::fromUtf8(Result.Why);
    return true;
  }
  // A limit of the extractor: what was read before it is shown.
  Content.Truncated = Result.Status == zelk::TExtractStatus::TooLarge;
  // Binary is reported only when some part held the phrase as non-text and no line at all could be
  // shown. One text hit in any part hides it.
  bool BinaryHit = false;
  for (const zelk::TExtractedPart& Part : Result.Parts) {
    if (Abort()) break;
    const QString Member = MemberText(Part);
    const auto Keep = [&Content, &Member](zelk::TMatchingLine& Line) {
      if (Content.Lines.size() >= TZelkPreviewContent::MaxShownLines) {
        ++Content.MoreLines;
        return true;
      }
      TZelkPreviewLine Shown = MakeZelkPreviewLine(Line.Number, Line.Text, Line.Hits);
      Shown.Member = Member;
      Content.Lines.append(std::move(Shown));
      return true;
    };
    // Each part is searched on its own with the same limits, and the kept lines are labelled with
    // that part's member names.
    const zelk::TMatchingLines Lines = zelk::ForEachMatchingLineInBuffer(
        Part.Bytes, Query.Variants, Query.Options, Keep, TZelkPreviewContent::MaxReadBytes, MaxLineBytes, Abort);
    BinaryHit = BinaryHit || Lines.Binary;
    if (!Lines.Complete && !Abort()) Content.Truncated = true;
  }
  Content.Binary = BinaryHit && Content.Lines.isEmpty();
  return true;
}

void ReadPicture(const QString& Path, QSize Box, TZelkPreviewContent& Content) {
  QFile File(Path);
  // A picture is read only when the file is no larger than MaxReadBytes, judged by the Size taken
  // from its details.
  if (quint64(Content.Size) > TZelkPreviewContent::MaxReadBytes || !File.open(QIODevice::ReadOnly)) return;
  QImageReader Reader(&File);
  if (!Reader.canRead()) return;
  const QSize Full = Reader.size();
  // The image is scaled only when it is larger than the box, keeping its aspect ratio. For
  // example, 1000x500 in an 800x600 box becomes 800x400, and 300x200 stays as it is.
  if (Full.isValid() && (Full.width() > Box.width() || Full.height() > Box.height()))
    Reader.setScaledSize(Full.scaled(Box, Qt::KeepAspectRatio));
  Content.Picture = Reader.read();
}

// UTF-16 units of the UTF-8 bytes of Text before each of the (ascending) byte
// offsets, walked once.
class TUtf16Positions {
public:
  // Keeps a reference to Text, which must outlive this object. Offsets must be asked in ascending
  // order, because the byte and unit counts carry over from call to call, so the line is walked
  // once in all.
  explicit TUtf16Positions(const std::string& Text) : FText(Text) {}
  // Each byte that does not continue a UTF-8 sequence adds one unit, or two for a four-byte lead.
  // For "a€😀", At(1)=1, At(4)=2 and At(8)=4. Offsets past the end stop at the end.
  int At(size_t Offset) {
    for (; FByte < Offset && FByte < FText.size(); ++FByte) {
      const auto Byte = static_cast<unsigned char>(FText[FByte]);
      if ((Byte & 0xC0) != 0x80) FUnits += Byte >= 0xF0 ? 2 : 1;  // four-byte sequences need a surrogate pair
    }
    return FUnits;
  }

private:
  const std::string& FText;
  size_t FByte = 0;
  int FUnits = 0;
};

}  // namespace

// The phrase counts as present only when it is non-empty, and an empty phrase makes the pane show
// details only.
TZelkPreviewQuery TZelkPreviewQuery::FromCriteria(const zelk::TContentCriteria& Content) {
  TZelkPreviewQuery Query;
  Query.HasPhrase = !Content.Phrase().empty();
  Query.Variants = Content.Variants();
  Query.Options = Content.Options();
  return Query;
}

// Hits must come in ascending order without overlapping, because each Start and End is passed to
// the same forward-only TUtf16Positions walk.
TZelkPreviewLine MakeZelkPreviewLine(quint64 Number, const std::string& Utf8Text,
                                     const std::vector<std::pair<size_t, size_t>>& Utf8Hits) {
  TZelkPreviewLine Line;
  Line.Number = Number;
  QString Text = QString::fromUtf8(Utf8Text);
  TUtf16Positions Positions(Utf8Text);
  QList<QPair<int, int>> Hits;
  for (const auto& [Start, End] : Utf8Hits) {
    const int From = Positions.At(Start);
    Hits.append({From, Positions.At(End)});
  }
  int First = 0;
  int Last = int(Text.size());
  // For a line of 1000 characters whose first hit starts at 500, the shown part is First=440 to
  // Last=840. A line with no hits is cut from its start.
  if (Text.size() > TZelkPreviewContent::MaxLineChars) {
    const int Anchor = Hits.isEmpty() ? 0 : Hits.first().first;
    First = std::max(0, Anchor - TZelkPreviewContent::LeadChars);
    Last = std::min(int(Text.size()), First + TZelkPreviewContent::MaxLineChars);
    // Never split a surrogate pair.
    if (First > 0 && Text[First].isLowSurrogate()) ++First;
    if (Last < Text.size() && Text[Last].isLowSurrogate()) --Last;
  }
  Line.CutBefore = First > 0;
  // The line also counts as cut after when its UTF-8 text reached MaxLineBytes, because the engine
  // already cut it there.
  Line.CutAfter = Last < Text.size() || Utf8Text.size() >= MaxLineBytes;
  Line.Text = Text.mid(First, Last - First);
  // Hits are clipped to the shown part and shifted to start from 0. A hit lying wholly outside the
  // shown part is dropped.
  for (const auto& [Start, End] : Hits) {
    const int From = std::max(Start, First) - First;
    const int To = std::min(End, Last) - First;
    if (From < To) Line.Hits.append({From, To});
  }
  return Line;
}

// Reads the details first, and stops there for a missing file, a folder, anything that is not a
// regular file, or an abort. A document falls back to the plain read when the source finds it no
// document. A picture is tried only for a file read as it is, and only without a phrase or when
// the file held the phrase as non-text.
TZelkPreviewContent ReadZelkPreview(const QString& Path, const TZelkPreviewQuery& Query, QSize PictureBox,
                                    const zelk::TAbortTest& Abort, zelk::TDocumentSource* Documents) {
  TZelkPreviewContent Content;
  Content.Path = Path;
  const QByteArray Native = ZelkEncodePath(Path);
  ReadDetails(Native, Content);
  if (!Content.Exists || Content.IsFolder || Abort()) return Content;
  // Only regular files are read (never a FIFO or a device).
  if (!QFileInfo(Path).isFile()) return Content;
  if (Query.HasPhrase) {
    const bool IsDocument =
        Query.Documents && Documents != nullptr &&
        zelk::DocumentKindOf(std::string_view(Native.constData(), size_t(Native.size()))) != zelk::TDocumentKind::None;
    if (!IsDocument || !ReadDocumentLines(Native, Query, *Documents, Abort, Content))
      ReadLines(Native, Query, Abort, Content);
  }
  if (!Abort() && !Content.Document && (!Query.HasPhrase || Content.Binary)) ReadPicture(Path, PictureBox, Content);
  return Content;
}
