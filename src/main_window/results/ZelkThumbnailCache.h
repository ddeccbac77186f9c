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

    explicit TZelkThumbnailCache(QObject* parent = nullptr);
    ~TZelkThumbnailCache() override;

    // The thumbnail of the picture at path, known to the caller by key, or a
    // null pixmap while it is being made or when none can be made.
    QPixmap Thumbnail(quint32 key, const QString& path, int64_t modified);
    bool Failed(quint32 key) const { return FFailed.contains(key); }
    void Clear();

    // The cache folder: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
    static QString CacheRoot();
    // The file URI (escaped as GLib escapes it) and the cache file of a
    // picture ("normal" size).
    static QByteArray UriOf(const QString& path);
    static QString CacheFileOf(const QString& path);
    // Blocking, thread-safe: reads the valid cached thumbnail, or makes one
    // and stores it in the cache. A null image when the file is no picture
    // Qt can read.
    static QImage LoadOrMake(const QString& path, int64_t modified);

signals:
    void ThumbnailReady(quint32 key);

private:
    struct TRequest {
        quint32 Key;
        QString Path;
        int64_t Modified;
        uint64_t Generation;
    };
    void RunWorker();
    void Deliver(quint32 key, uint64_t generation, const QImage& image);

    QThreadPool FPool;
    QMutex FQueueLock;
    std::deque<TRequest> FQueue;  // guarded by FQueueLock; newest at the back
    std::atomic<uint64_t> FGeneration{0};
    std::atomic<bool> FClosing{false};

    QCache<quint32, QPixmap> FPixmaps;
    QSet<quint32> FPending;
    QSet<quint32> FFailed;
};
