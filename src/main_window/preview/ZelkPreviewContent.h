#pragma once
// What the preview pane shows for one file, read in one blocking call that
// the pane's reader runs on a background thread.
//
// After a phrase search: the lines that hold the phrase, decoded from the
// file's own encoding by the engine's matchers (search/MatchingLines.h), with
// the places of the phrase on each line; at most MaxShownLines of them, the
// rest counted. Without a phrase, or for a file that is no text: the file's
// details, and for a picture a scaled image.
//
// Reads at most MaxReadBytes of a file. Every failure (a vanished file, an
// unreadable one) is described in Problem; nothing throws.
//
// Documents: when the search read inside documents (Query.Documents) and a
// document source is given, a file whose name is a document kind (PDF,
// Office, OpenDocument, EPUB, an archive) shows the matching lines of the
// text the source gives (the text cache first, else the extractor), each
// archive member's lines under its name (Member); a document that cannot
// be read says why in Problem. A file the source finds no document is
// read as it is.

#include "documents/DocumentSource.h"
#include "search/AbortTest.h"
#include "search/ContentCriteria.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <cstdint>

// The search whose matches are previewed: its phrase in every form, and the
// options it ran with. An empty phrase previews details only.
struct TZelkPreviewQuery {
  bool HasPhrase = false;
  zelk::TStringVariants Variants;
  zelk::TContentSearchOptions Options = 0;
  bool Documents = false;  // the search read the text of documents

  // The query of a search for Content (Documents stays false).
  static TZelkPreviewQuery FromCriteria(const zelk::TContentCriteria& Content);
};

struct TZelkPreviewLine {
  quint64 Number = 0;           // from 1
  QString Text;                 // possibly cut around the first hit
  QList<QPair<int, int>> Hits;  // [start, end) in Text (UTF-16 units)
  bool CutBefore = false;       // text left out before Text
  bool CutAfter = false;        // and after it
  // The archive member the line is in, outermost archive first
  // ("a.zip › b.txt"); empty for a plain file and a document's own text.
  QString Member;
};

struct TZelkPreviewContent {
  static constexpr int MaxShownLines = 200;
  static constexpr quint64 MaxReadBytes = quint64{64} << 20;
  // Characters of a long line shown before its first hit, and in all.
  static constexpr int LeadChars = 60;
  static constexpr int MaxLineChars = 400;

  QString Path;
  bool Exists = false;
  QString Problem;  // why nothing could be read (vanished, unreadable); empty when fine

  // Details.
  bool IsFolder = false;
  qint64 Size = 0;
  bool HasSize = false;  // as in the list: folders and dangling links show none
  QDateTime Modified, Created, Accessed;
  QString TypeName;
  QString Attributes;  // "只读, 隐藏, ..." or empty
  QString LinkTarget;  // for a symbolic link

  // Matching lines (after a phrase search of a text file).
  bool Searched = false;  // the phrase was looked for
  bool Document = false;  // in the text extracted from a document (line numbers of that text)
  bool Binary = false;    // the file holds the phrase but is no text
  QString EncodingName;   // "UTF-8", "GB18030", "UTF-16 BE", ...
  QList<TZelkPreviewLine> Lines;
  quint64 MoreLines = 0;   // matching lines past MaxShownLines
  bool Truncated = false;  // only the first MaxReadBytes were read

  QImage Picture;  // scaled, for a picture without a phrase
};

// Reads the preview of the file at Path (its text as the list shows it).
// PictureBox bounds the picture. Abort stops the read (the content is then
// incomplete and is not to be shown). Documents: where the text of documents
// comes from (used when Query.Documents; null: files as they are).
TZelkPreviewContent ReadZelkPreview(const QString& Path, const TZelkPreviewQuery& Query, QSize PictureBox,
                                    const zelk::TAbortTest& Abort = {}, zelk::TDocumentSource* Documents = nullptr);

// A decoded line made ready for showing: its hits turned from UTF-8 bytes
// into UTF-16 positions and a long line cut around its first hit.
TZelkPreviewLine MakeZelkPreviewLine(quint64 Number, const std::string& Utf8Text,
                                     const std::vector<std::pair<size_t, size_t>>& Utf8Hits);
