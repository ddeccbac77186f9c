#pragma once
// The texts the results list shows for a row, written the same way by the
// list and by the exports: column captions, attribute letters, extension and
// type description. No cache and no UI: any thread may call these.

#include "ZelkFileDetails.h"

#include <QMimeDatabase>
#include <QString>
#include <QStringView>

#include <cstdint>

// The caption of a TZelkResultColumn; empty for any other value.
QString ZelkColumnCaption(int Column);

// The attributes column's letters: D folder, L link, R read-only,
// H hidden, A archive (a regular file), C compressed, E encrypted.
QString ZelkAttributesText(uint32_t Attributes);

// The extension of a name as the list shows it: the text after the last
// dot, not counting a leading dot; empty when there is none.
QStringView ZelkExtensionOf(QStringView Name);

// The type column's text for an entry, links included: "失效的快捷方式" for a
// dangling link, "文件夹快捷方式" for a link to a folder, "文件夹", else the
// MIME comment of the extension, "TXT 文件" or "文件". A link to a file is
// described as that file. MimeDb is used from the calling thread only, so
// each thread passes a database of its own.
QString ZelkDescribeFileType(QStringView Name, bool IsFolder, const QMimeDatabase& MimeDb,
                             TZelkLinkTarget Link = lkNone);
