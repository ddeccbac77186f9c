/*
 * Turns file URLs in the folder field's text into local paths, and takes folders dropped on the
 * field. LocalFolderEntries splits the text on ";", rewrites each entry through LocalEntry and
 * LocalPathOfUrl, and joins it again. DroppedFolders decodes URLs the same way, and
 * TFolderDropTarget filters the line edit's drag events and appends the folders through
 * AppendFolderEntries.
 */
#include "FolderFieldInput.h"

#include "resultdata/ZelkNativePath.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace {

const QString FileScheme = QStringLiteral("file:");

// The path of a local file URL, byte for byte; empty for anything else.
QString LocalPathOfUrl(const QUrl& Url) {
  if (!Url.isValid() || !Url.isLocalFile()) return {};
  const QString Host = Url.host();
  // Only an empty host or "localhost", in any case, counts as this machine.
  if (!Host.isEmpty() && Host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0) return {};
  // Decoding the fully encoded path here keeps each %XX as exactly one byte; for example, "%20"
  // becomes a space.
  const QByteArray Bytes = QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
  return ZelkDecodePath({Bytes.constData(), size_t(Bytes.size())});
}

// One entry: its level mark (up to a ">" or "<" before the URL) kept, the
// URL after it turned into a path.
QString LocalEntry(const QString& Entry) {
  const qsizetype At = Entry.indexOf(FileScheme, 0, Qt::CaseInsensitive);
  if (At < 0) return Entry;
  const QString Mark = Entry.left(At);
  const QString Trimmed = Mark.trimmed();
  if (!Trimmed.isEmpty() && !Trimmed.endsWith(u'>') && !Trimmed.endsWith(u'<')) return Entry;
  const QString Path = LocalPathOfUrl(QUrl(Entry.mid(At).trimmed(), QUrl::StrictMode));
  // An entry whose URL yields no path is kept unchanged.
  return Path.isEmpty() ? Entry : Mark + Path;
}

}  // namespace

QString LocalFolderEntries(const QString& Location) {
  // Text with no "file:" anywhere skips the split and join.
  if (!Location.contains(FileScheme, Qt::CaseInsensitive)) return Location;
  QStringList Entries = Location.split(u';');
  for (QString& Entry : Entries) Entry = LocalEntry(Entry);
  return Entries.join(u';');
}

QString AppendFolderEntries(const QString& Text, const QStringList& Folders) {
  QString Result = Text;
  for (const QString& Folder : Folders) {
    // A ";" is added only after non-blank text that does not already end in one. So "/a" with "/b"
    // and "/c" gives "/a;/b;/c", and empty text with "/b" gives "/b".
    if (!Result.trimmed().isEmpty() && !Result.trimmed().endsWith(u';')) Result += u';';
    Result += Folder;
  }
  return Result;
}

QStringList DroppedFolders(const QMimeData* Data) {
  QStringList Folders;
  if (!Data || !Data->hasUrls()) return Folders;
  for (const QUrl& Url : Data->urls()) {
    const QString Path = LocalPathOfUrl(Url);
    if (Path.isEmpty()) continue;
    const QFileInfo Info(Path);
    QString Folder = Info.isDir() ? Path : Info.absolutePath();
    // A trailing "/" is dropped except for the root, so "/home/a/" becomes "/home/a" and "/" stays
    // "/".
    if (Folder.size() > 1 && Folder.endsWith(u'/')) Folder.chop(1);
    if (!Folders.contains(Folder)) Folders.append(Folder);
  }
  return Folders;
}

// The combo box is the parent, so the filter lives as long as the field does. Only an editable
// combo, one with a line edit, takes drops.
TFolderDropTarget::TFolderDropTarget(QComboBox* Field) : QObject(Field), FField(Field) {
  if (QLineEdit* Edit = Field->lineEdit()) {
    Edit->setAcceptDrops(true);
    Edit->installEventFilter(this);
  }
}

bool TFolderDropTarget::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* Drag = static_cast<QDragMoveEvent*>(Event);
      // Drags without a local URL fall through, so the line edit handles them as usual.
      if (DroppedFolders(Drag->mimeData()).isEmpty()) break;
      Drag->setDropAction(Qt::CopyAction);
      Drag->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* Drop = static_cast<QDropEvent*>(Event);
      const QStringList Folders = DroppedFolders(Drop->mimeData());
      if (Folders.isEmpty()) break;
      Drop->setDropAction(Qt::CopyAction);
      Drop->accept();
      // The folders are appended to the text the field currently shows, not to its saved list.
      FField->setEditText(AppendFolderEntries(FField->currentText(), Folders));
      FField->setFocus(Qt::OtherFocusReason);
      return true;
    }
    default: break;
  }
  return QObject::eventFilter(Watched, Event);
}

#include "moc_FolderFieldInput.cpp"
