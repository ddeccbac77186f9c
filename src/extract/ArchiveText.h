#pragma once
// The text of an archive: zip, tar (plain, .gz/.tgz, .bz2, .xz, .zst), 7z, and
// a single compressed file (.gz, .bz2, .xz, .zst: one member, named after the
// file without that suffix), read with libarchive.
//
// Each regular member becomes a part with Members = {its name}: its bytes as
// they are, so the search chooses their encoding as for a file on disk. A
// member that is a document or an archive by its name (DocumentKindOf) goes
// to Nested with Depth + 1, and the parts Nested returns get the member's name
// put in front of their Members; when Nested answers NotADocument, the
// member's bytes are its part. A member that would lie deeper than
// Limits.MaxDepth is not opened. Folders, links and devices are skipped.
//
// Names are UTF-8: zip names without the UTF-8 flag are read as code page 936,
// other names that are not UTF-8 in the legacy code page; what still is no
// valid UTF-8 becomes U+FFFD.
//
// Limits: a member is read up to Limits.MaxMemberSize unpacked bytes and all
// parts together up to Limits.MaxText (each part also counts its names and a
// small fixed amount, so countless empty members are bounded too), whatever
// the headers claim. Reaching either stops the reading of this archive
// (TooLarge, with the parts read before and the text cut at its last line
// end); a limit reached inside a nested archive stops only that one. So a
// bomb costs at most the limits in memory and the time to unpack them.
//
// Never throws. A file that no enabled format recognises is NotADocument. A
// damaged or truncated archive is Unreadable with the parts read before the
// damage. A member that is encrypted, damaged or too deep is skipped (the
// result Unreadable) and the reading goes on. The status names the first
// loss; Why names each member lost and the reason ("b.zip: nested deeper
// than 3 levels"; the first eight, then how many more).
//
// Cost: one pass over the archive; memory: the parts, plus one member's bytes
// for each level of nesting (at most MaxMemberSize each).
// Threads: safe from several threads at once (each call has its own reader;
// libarchive's name conversions follow a UTF-8 character type, set for the
// calling thread only during the call).

#include <functional>
#include <string>
#include <string_view>

#include "ExtractTypes.h"

namespace zelk {

// Reads a document or archive found inside an archive; Depth counts the
// levels from the file on disk (its members are at depth 1).
using TNestedReader = std::function<TExtractResult(std::string_view Name, std::string_view Bytes, unsigned Depth)>;

// Bytes: an archive named Name (the name decides only whether it is a single
// compressed file), itself Depth levels deep (0: a file on disk).
TExtractResult ExtractArchiveBytes(std::string_view Name, std::string_view Bytes, const TExtractLimits& Limits,
                                   unsigned Depth, const TNestedReader& Nested);

// The archive file at Path (depth 0), read as a stream, not all at once. A
// path that is no regular file (a FIFO, a device, a folder) is Unreadable
// without being opened.
TExtractResult ExtractArchiveFile(const std::string& Path, const TExtractLimits& Limits, const TNestedReader& Nested);

}  // namespace zelk
