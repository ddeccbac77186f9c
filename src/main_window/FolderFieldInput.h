#pragma once
// What the folder field (搜索范围) takes besides typed paths: file URLs, as a
// file manager's "copy location" gives them, and folders dropped on it, from a
// file manager or from the results list.

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;
class QMimeData;

// The field's text with every ";"-separated entry that is a local file URL
// ("file:///home/a%20b", also after a level mark such as "2>") replaced by its
// path, percent-decoded to the very bytes of the name (ZelkDecodePath). Other
// entries, and URLs of other hosts or schemes, are left as they are, so the
// search names them as folders it cannot read.
QString LocalFolderEntries(const QString& Location);

// The field's text with Folders appended as further entries, ";" between.
QString AppendFolderEntries(const QString& Text, const QStringList& Folders);

// The folders a drop offers: each local URL that is a folder (a link to one
// included) as itself, a file as the folder holding it; in order, each once.
// Empty when the data holds no local URL.
QStringList DroppedFolders(const QMimeData* Data);

// Takes drops of folders on a combo box's line edit: the dragged folders are
// appended to its text (AppendFolderEntries) and the field takes the focus.
// Other drags (plain text) are left to the line edit.
class TFolderDropTarget final : public QObject {
  Q_OBJECT
public:
  explicit TFolderDropTarget(QComboBox* Field);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QComboBox* FField;
};
