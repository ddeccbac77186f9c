/*
 * Shows a preview of the current result item in a read-only text view, with an optional picture
 * below it. ShowFile() records the path and query and shows a "reading" line at once. It then asks
 * the background reader directly, or through a short single-shot timer when requests come quickly.
 * The reader's Ready signal lands in ShowContent(), which rebuilds the text through TBlockWriter.
 * FBlockLines is kept so that entry N is the file line of text block N, and a double click on the
 * viewport maps the clicked block back to a line through it.
 */
#include "ZelkPreviewPane.h"

#include "ZelkPreviewReader.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Upper bound of the square box a picture is scaled into; StartRead() clamps the pane's larger
// side to 64..512, so a 300x800 pane asks for 512x512 and a 40x30 pane for 64x64.
constexpr int MaxPictureEdge = 512;
// A request that follows the one before within this many milliseconds (a
// held arrow key) waits until the current item has stayed that long, so that
// only the item the list stops on is read and shown.
constexpr int SettleMs = 60;

// Below 1024 bytes only the locale-grouped byte count is shown; from 1024 up, the formatted size
// comes first and the exact byte count follows in parentheses.
QString SizeText(qint64 Size) {
  const QLocale Locale;
  const QString Bytes = QStringLiteral("%1 字节").arg(Locale.toString(Size));
  return Size < 1024 ? Bytes : QStringLiteral("%1 (%2)").arg(Locale.formattedDataSize(Size), Bytes);
}

// An invalid time, such as one the file system did not report, prints as "-" instead of an empty
// string.
QString TimeText(const QDateTime& Time) {
  return Time.isValid() ? Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("-");
}

// Writes blocks into the pane's document and remembers which file line each
// block shows.
class TBlockWriter {
public:
  // FLines refers to the pane's FBlockLines, so the writer must not outlive it; the edit block
  // stays open until the destructor, which is why callers scope the writer.
  TBlockWriter(QPlainTextEdit* Edit, QList<quint64>& BlockLines) : FCursor(Edit->document()), FLines(BlockLines) {
    FHit.setBackground(QColor(0xFF, 0xD8, 0x4D));
    FHit.setForeground(Qt::black);
    FNumber.setForeground(QColor(0x80, 0x80, 0x80));
    FMuted.setForeground(QColor(0x80, 0x80, 0x80));
    FStrong.setFontWeight(QFont::Bold);
    // One edit block: the document is laid out once, not after each insert.
    FCursor.beginEditBlock();
  }
  ~TBlockWriter() { FCursor.endEditBlock(); }
  TBlockWriter(const TBlockWriter&) = delete;
  TBlockWriter& operator=(const TBlockWriter&) = delete;

  // Line defaults to 0, so headings and detail lines map to no file line and a double click on
  // them opens the file itself.
  void Text(const QString& Text, const QTextCharFormat& Format = {}, quint64 Line = 0) {
    NewBlock(Line);
    FCursor.insertText(Text, Format);
  }
  void Muted(const QString& Line) { Text(Line, FMuted); }
  void Strong(const QString& Line) { Text(Line, FStrong); }

  // OpenLine: the file line a double click opens at, 0 for the file itself.
  void MatchingLine(const TZelkPreviewLine& Line, int NumberWidth, quint64 OpenLine) {
    NewBlock(OpenLine);
    FCursor.insertText(QStringLiteral("%1: ").arg(Line.Number, NumberWidth), FNumber);
    if (Line.CutBefore) FCursor.insertText(QStringLiteral("…"), FMuted);
    int Done = 0;
    for (const auto& [Start, End] : Line.Hits) {
      if (Start > Done) FCursor.insertText(Line.Text.mid(Done, Start - Done), FPlain);
      FCursor.insertText(Line.Text.mid(Start, End - Start), FHit);
      Done = End;
    }
    FCursor.insertText(Line.Text.mid(Done), FPlain);
    if (Line.CutAfter) FCursor.insertText(QStringLiteral("…"), FMuted);
  }

private:
  // A cleared document already holds one empty block, so the first entry writes into it and only
  // later entries insert a block; this keeps FLines' index equal to the block number.
  void NewBlock(quint64 Line) {
    if (!FLines.isEmpty()) FCursor.insertBlock();
    FLines.append(Line);
  }

  QTextCursor FCursor;
  QList<quint64>& FLines;
  QTextCharFormat FPlain, FHit, FNumber, FMuted, FStrong;
};

// The size line is written only when the content says a size is known; folders and similar items
// skip it.
void WriteDetails(TBlockWriter& Writer, const TZelkPreviewContent& Content) {
  Writer.Text(QStringLiteral("类型: ") + Content.TypeName);
  if (Content.HasSize) Writer.Text(QStringLiteral("大小: ") + SizeText(Content.Size));
  Writer.Text(QStringLiteral("修改时间: ") + TimeText(Content.Modified));
  Writer.Text(QStringLiteral("创建时间: ") + TimeText(Content.Created));
  Writer.Text(QStringLiteral("访问时间: ") + TimeText(Content.Accessed));
  Writer.Text(QStringLiteral("属性: ") + (Content.Attributes.isEmpty() ? QStringLiteral("-") : Content.Attributes));
  if (!Content.LinkTarget.isEmpty()) Writer.Text(QStringLiteral("链接目标: ") + Content.LinkTarget);
}

void WriteLines(TBlockWriter& Writer, const TZelkPreviewContent& Content) {
  if (Content.Binary) {
    Writer.Strong(QStringLiteral("二进制文件: 含有该短语, 不以文本显示."));
    return;
  }
  if (Content.Lines.isEmpty()) {
    Writer.Strong(QStringLiteral("文件中已找不到该短语."));
    return;
  }
  if (Content.Document)
    Writer.Muted(QStringLiteral("匹配的行 (文档中提取的文字):"));
  else
    Writer.Muted(QStringLiteral("匹配的行 (编码 %1):").arg(Content.EncodingName));
  // Pads every number to the width of the largest one, so the colons line up: a widest line of
  // 1234 gives width 4.
  quint64 Widest = 0;
  for (const TZelkPreviewLine& Line : Content.Lines) Widest = std::max(Widest, Line.Number);
  const int NumberWidth = int(QString::number(Widest).size());
  // A document's lines are numbered in its extracted text: they open the file itself.
  QString Member;
  for (const TZelkPreviewLine& Line : Content.Lines) {
    // A member heading is written only when the member changes between consecutive lines, so lines
    // are expected grouped by member; an empty member writes no heading.
    if (Line.Member != Member) {
      Member = Line.Member;
      if (!Member.isEmpty()) Writer.Strong(QStringLiteral("成员: ") + Member);
    }
    Writer.MatchingLine(Line, NumberWidth, Content.Document ? 0 : Line.Number);
  }
  if (Content.MoreLines > 0) Writer.Muted(QStringLiteral("…还有 %1 处").arg(Content.MoreLines));
  if (Content.Truncated && Content.Document)
    Writer.Muted(QStringLiteral("(文档超出了读取的限制, 只显示了读取的部分)"));
  else if (Content.Truncated)
    Writer.Muted(QStringLiteral("(只读取了文件的前 %1)")
                     .arg(QLocale().formattedDataSize(qint64(TZelkPreviewContent::MaxReadBytes))));
}

}  // namespace

// The filter goes on the viewport, not on the edit, because mouse events of a QPlainTextEdit are
// delivered to its viewport.
TZelkPreviewPane::TZelkPreviewPane(QWidget* Parent)
    : QWidget(Parent),
      FReader(new TZelkPreviewReader(this)),
      FText(new QPlainTextEdit(this)),
      FPicture(new QLabel(this)) {
  setObjectName(QStringLiteral("Preview_Pane"));
  FText->setObjectName(QStringLiteral("Preview_Text"));
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  FText->viewport()->installEventFilter(this);
  FPicture->setObjectName(QStringLiteral("Preview_Picture"));
  FPicture->setAlignment(Qt::AlignCenter);
  FPicture->hide();

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(2);
  Layout->addWidget(FText, 1);
  Layout->addWidget(FPicture);

  connect(FReader, &TZelkPreviewReader::Ready, this, &TZelkPreviewPane::ShowContent);
  FSettle = new QTimer(this);
  FSettle->setSingleShot(true);
  FSettle->setInterval(SettleMs);
  connect(FSettle, &QTimer::timeout, this, &TZelkPreviewPane::StartRead);
}

TZelkPreviewPane::~TZelkPreviewPane() = default;

// FSinceRequest restarts on every call, so the gap is measured from the previous request. With
// requests at 0, 40 and 90 ms, the first reads at once. The second cancels it and starts the
// timer, and the third restarts the timer (QTimer::start restarts a running timer), so only the
// last item is read, at about 150 ms.
void TZelkPreviewPane::ShowFile(const QString& Path, const TZelkPreviewQuery& Query) {
  FPath = Path;
  FQuery = Query;
  ShowMessage(QStringLiteral("正在读取 %1 …").arg(Path));
  const bool Hurried = FSinceRequest.isValid() && FSinceRequest.elapsed() < SettleMs;
  FSinceRequest.start();
  if (Hurried) {
    FReader->Cancel();
    FSettle->start();
  } else {
    StartRead();
  }
}

// Stopping the timer first means a direct call also drops a settle that is still pending, so the
// same path is not requested twice.
void TZelkPreviewPane::StartRead() {
  FSettle->stop();
  const int Edge = std::clamp(std::max(width(), height()), 64, MaxPictureEdge);
  FReader->Request(FPath, FQuery, QSize(Edge, Edge));
}

// Emptying FPath also disables the double-click handling in eventFilter().
void TZelkPreviewPane::Clear() {
  FSettle->stop();
  FReader->Cancel();
  FPath.clear();
  ShowMessage(QString());
}

void TZelkPreviewPane::SetDocumentSources(zelk::TDocumentSourceFactory Sources) {
  FReader->SetDocumentSources(std::move(Sources));
}

bool TZelkPreviewPane::Reading() const { return FReader->Busy() || FSettle->isActive(); }

QString TZelkPreviewPane::PlainText() const { return FText->toPlainText(); }

// Out-of-range block numbers answer 0, the same as a block that shows no file line.
quint64 TZelkPreviewPane::LineOfBlock(int Block) const {
  return Block >= 0 && Block < FBlockLines.size() ? FBlockLines[Block] : 0;
}

// The document and FBlockLines are cleared together so their indices stay aligned; an empty Text
// leaves both empty.
void TZelkPreviewPane::ShowMessage(const QString& Text) {
  FText->clear();
  FBlockLines.clear();
  FPicture->clear();
  FPicture->hide();
  if (!Text.isEmpty()) {
    TBlockWriter Writer(FText, FBlockLines);
    Writer.Muted(Text);
  }
}

// The shown name is the text after the last '/'; with no '/' lastIndexOf answers -1 and the whole
// path is used. A Problem replaces both the lines and the details. Otherwise the details follow
// when there was no search, the file is binary, or no line matched.
void TZelkPreviewPane::ShowContent(const TZelkPreviewContent& Content) {
  ShowMessage(QString());
  {
    TBlockWriter Writer(FText, FBlockLines);
    Writer.Strong(Content.Path.mid(Content.Path.lastIndexOf(u'/') + 1));
    Writer.Muted(Content.Path);
    if (!Content.Problem.isEmpty()) {
      Writer.Strong(Content.Problem);
    } else {
      if (Content.Searched) WriteLines(Writer, Content);
      if (!Content.Searched || Content.Binary || Content.Lines.isEmpty()) WriteDetails(Writer, Content);
    }
  }
  // The picture label stays hidden, as ShowMessage() left it, unless the content carries an image.
  if (!Content.Picture.isNull()) {
    FPicture->setPixmap(QPixmap::fromImage(Content.Picture));
    FPicture->show();
  }
  // Runs after the writer's edit block has closed, so the view starts at the top-left of the
  // finished layout.
  FText->moveCursor(QTextCursor::Start);
  FText->horizontalScrollBar()->setValue(0);
  emit ContentShown();
}

bool TZelkPreviewPane::eventFilter(QObject* Watched, QEvent* Event) {
  // Returning true consumes the double click, so the edit's own word selection does not run; the
  // block under the pointer maps to a file line through LineOfBlock().
  if (Watched == FText->viewport() && Event->type() == QEvent::MouseButtonDblClick && !FPath.isEmpty()) {
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    const int Block = FText->cursorForPosition(Mouse->position().toPoint()).blockNumber();
    emit LineActivated(FPath, LineOfBlock(Block));
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

#include "moc_ZelkPreviewPane.cpp"
