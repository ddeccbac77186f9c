#pragma once
// Thumbnails of pictures for the results list, shared with the desktop's file
// managers through the freedesktop thumbnail cache ($XDG_CACHE_HOME/thumbnails,
// by default ~/.cache/thumbnails): a thumbnail is the PNG named after the MD5 of
// the file's URI, valid while its Thumb::URI and Thumb::MTime match the file.
//
// Thumbnail() is called on the UI thread and never blocks: a thumbnail that is
// not in memory yet is read or made by background threads (newest requests
// first), and ThumbnailReady() tells when it is there. Clear() drops the
// requests still waiting; the destructor waits for the running ones.

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <deque>

class TZelkThumbnailCache : public QObject {
  Q_OBJECT
public:
  // Edge of the "normal" thumbnails of the cache.
  static constexpr int NormalSize = 128;
  // Pictures larger than this are not read for a thumbnail.
  static constexpr int64_t MaxSourceBytes = 64 * 1024 * 1024;

  explicit TZelkThumbnailCache(QObject* Parent = nullptr);
  ~TZelkThumbnailCache() override;

  // The thumbnail of the picture at path, known to the caller by key, or a
  // null pixmap while it is being made or when none can be made.
  QPixmap Thumbnail(quint32 Key, const QString& Path, int64_t Modified);
  bool Failed(quint32 Key) const { return FFailed.contains(Key); }
  void Clear();

  // The cache folder: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
  static QString CacheRoot();
  // The file URI (escaped as GLib escapes it) and the cache file of a
  // picture ("normal" size).
  static QByteArray UriOf(const QString& Path);
  static QString CacheFileOf(const QString& Path);
  // Blocking, thread-safe: reads the valid cached thumbnail, or makes one
  // and stores it in the cache. A null image when the file is no picture
  // Qt can read.
  static QImage LoadOrMake(const QString& Path, int64_t Modified);

signals:
  void ThumbnailReady(quint32 Key);

private:
  struct TRequest {
    quint32 Key;
    QString Path;
    int64_t Modified;
    uint64_t Generation;
  };
  void RunWorker();
  void Deliver(quint32 Key, uint64_t Generation, const QImage& Image);

  QThreadPool FPool;
  QMutex FQueueLock;
  std::deque<TRequest> FQueue;  // guarded by FQueueLock; newest at the back
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<bool> FClosing{false};

  QCache<quint32, QPixmap> FPixmaps;
  QSet<quint32> FPending;
  QSet<quint32> FFailed;
};
