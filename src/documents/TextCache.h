#pragma once
// The text cache: what the extractor made of a document, kept compressed
// (zstd) on disk, so that a second search over the same documents reads no
// document again.
//
// An entry is one file in the cache folder (by default
// UserCacheFolder()/zelk/text, made for its owner only, mode 0700; entries
// mode 0600, written to a temporary name and renamed, not flushed to the disk:
// an entry a crash of the system cuts short fails its checksum and is a miss). It is found by the
// document's device, inode, size and modification time and the extractor's
// version (its name is a hash of them; the entry holds them too and a
// different key is a miss), so a changed or replaced document, or a new
// extractor, is read again. Failures are kept like text: a document that
// timed out or is damaged is not tried again until it changes. A stop of the
// search is never kept.
//
// The folder is held under a size cap (default 1 GiB): once the entries
// written take more, the least recently used are removed (a hit stamps its
// entry's modification time) until they take at most nine tenths of the cap.
// A damaged, truncated or foreign entry is a miss and is removed, never a
// crash; a cache that cannot be written is no cache (the text is still
// given).
//
// Threads: TTextCache is safe from any thread, and one is shared by the
// sources of a search (one TCachedDocumentSource per thread). Several
// processes may share the folder: each writes whole entries by rename.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "DocumentSource.h"

namespace zelk {

// UserCacheFolder()/zelk/text (platform/WholeFile.h).
std::string DefaultTextCacheFolder();

struct TTextCacheOptions {
  std::string Folder = DefaultTextCacheFolder();
  uint64_t MaxBytes = uint64_t{1} << 30;
};

class TTextCache {
public:
  explicit TTextCache(TTextCacheOptions Options = {});

  // What identifies a document's text: the file's identity and state, and
  // the extractor's version. Empty (none) when Path cannot be examined.
  static std::optional<std::string> KeyOf(const std::string& Path, const std::string& ExtractorVersion);

  // The result kept for Key; stamps the entry as used. None on a miss (a
  // damaged entry is removed).
  std::optional<TExtractResult> Find(const std::string& Key);
  // Keeps Result for Key (replacing an older entry) and then holds the
  // cache under its cap. A failure to write is ignored.
  void Store(const std::string& Key, const TExtractResult& Result);

  const TTextCacheOptions& Options() const { return FOptions; }

private:
  std::string EntryPath(const std::string& Key) const;
  // Removes the least recently used entries until they take at most nine
  // tenths of the cap. FLock held.
  void Trim();

  TTextCacheOptions FOptions;
  std::mutex FLock;
  std::optional<uint64_t> FBytes;  // bytes of the entries, counted on the first store
};

// A document source with the cache in front of another: a hit answers from
// the cache; a miss asks Inner and keeps its answer (unless the search
// stopped, or the document changed while it was read).
class TCachedDocumentSource final : public TDocumentSource {
public:
  TCachedDocumentSource(std::shared_ptr<TTextCache> Cache, std::string ExtractorVersion,
                        std::unique_ptr<TDocumentSource> Inner);
  TExtractResult Extract(const std::string& Path, const TAbortTest& Abort) override;

private:
  std::shared_ptr<TTextCache> FCache;
  std::string FVersion;
  std::unique_ptr<TDocumentSource> FInner;
};

// A factory of cached sources, each in front of a source of Inner, all
// sharing Cache.
TDocumentSourceFactory MakeCachedSourceFactory(std::shared_ptr<TTextCache> Cache, std::string ExtractorVersion,
                                               TDocumentSourceFactory Inner);

}  // namespace zelk
