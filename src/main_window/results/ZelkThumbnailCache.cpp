#include "ZelkThumbnailCache.h"

#include "ZelkNativePath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QThread>

#include <cctype>
#include <cstdio>
#include <string_view>
#include <sys/stat.h>

namespace {

// Requests beyond this many are dropped, oldest first: they belong to rows
// that have been scrolled away.
constexpr size_t MaxQueued = 512;
constexpr int PixmapCacheKiB = 64 * 1024;

const QString UriKey = QStringLiteral("Thumb::URI");
const QString MTimeKey = QStringLiteral("Thumb::MTime");
const QString SizeKey = QStringLiteral("Thumb::Size");
const QString FailFolder = QStringLiteral("fail/zelksearch");

bool MakePrivateFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    const int slash = int(path.lastIndexOf(u'/'));
    if (slash > 0 && !MakePrivateFolder(path.left(slash)))
        return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

bool MatchesSource(const QImage& image, const QByteArray& uri, int64_t modified)
{
    return !image.isNull() && image.text(UriKey).toUtf8() == uri &&
           image.text(MTimeKey) == QString::number(modified);
}

// Writes the image as a PNG readable by its owner only, atomically.
void StoreImage(const QImage& image, const QString& file)
{
    const QString folder = QFileInfo(file).path();
    if (!MakePrivateFolder(folder))
        return;
    QTemporaryFile temporary(folder + QStringLiteral("/.zelk-XXXXXX.png"));  // created 0600
    if (!temporary.open() || !image.save(&temporary, "PNG") || !temporary.flush())
        return;
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(file).constData()) == 0)
        temporary.setAutoRemove(false);
}

QString Md5Name(const QByteArray& uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

} // namespace

TZelkThumbnailCache::TZelkThumbnailCache(QObject* parent)
    : QObject(parent)
{
    FPool.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 2));
    FPixmaps.setMaxCost(PixmapCacheKiB);
}

TZelkThumbnailCache::~TZelkThumbnailCache()
{
    FClosing = true;
    {
        QMutexLocker lock(&FQueueLock);
        FQueue.clear();
    }
    FPool.waitForDone();
}

QString TZelkThumbnailCache::CacheRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QByteArray TZelkThumbnailCache::UriOf(const QString& path)
{
    // Escaped as GLib's g_filename_to_uri() does, so that the MD5 names match
    // those that the desktop's own thumbnailers give: the file system's bytes,
    // with everything but these characters percent-encoded in upper case.
    static constexpr std::string_view Kept = "!$&'()*+,-./:=@_~";
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArray bytes = ZelkEncodePath(path);
    QByteArray uri("file://");
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80)
            uri += c;
        else if (byte < 0x80 && Kept.find(c) != std::string_view::npos)
            uri += c;
        else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 0xF];
        }
    }
    return uri;
}

QString TZelkThumbnailCache::CacheFileOf(const QString& path)
{
    return CacheRoot() + QStringLiteral("/normal/") + Md5Name(UriOf(path));
}

QImage TZelkThumbnailCache::LoadOrMake(const QString& path, int64_t modified)
{
    const QString root = CacheRoot();
    const QByteArray uri = UriOf(path);
    const QString name = Md5Name(uri);
    const QString cacheFile = root + QStringLiteral("/normal/") + name;
    const QString failFile = root + u'/' + FailFolder + u'/' + name;
    const bool insideCache = path.startsWith(root + u'/');

    if (!insideCache) {
        if (const QImage cached(cacheFile); MatchesSource(cached, uri, modified))
            return cached;
        if (const QImage failed(failFile); MatchesSource(failed, uri, modified))
            return {};
    }

    const QFileInfo source(path);
    if (!source.isFile() || source.size() > MaxSourceBytes)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const bool small = size.isValid() && size.width() <= NormalSize && size.height() <= NormalSize;
    if (size.isValid() && !small)
        reader.setScaledSize(size.scaled(NormalSize, NormalSize, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > NormalSize || image.height() > NormalSize))
        image = image.scaled(NormalSize, NormalSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (insideCache || small)
        return image;  // nothing worth storing

    QImage record = image.isNull() ? QImage(1, 1, QImage::Format_ARGB32) : image;
    if (image.isNull())
        record.fill(Qt::transparent);
    record.setText(UriKey, QString::fromUtf8(uri));
    record.setText(MTimeKey, QString::number(modified));
    record.setText(SizeKey, QString::number(source.size()));
    record.setText(QStringLiteral("Software"), QStringLiteral("ZelkSearch"));
    StoreImage(record, image.isNull() ? failFile : cacheFile);
    return image;
}

QPixmap TZelkThumbnailCache::Thumbnail(quint32 key, const QString& path, int64_t modified)
{
    if (const QPixmap* pixmap = FPixmaps.object(key))
        return *pixmap;
    if (FPending.contains(key) || FFailed.contains(key))
        return {};
    FPending.insert(key);
    {
        QMutexLocker lock(&FQueueLock);
        FQueue.push_back({key, path, modified, FGeneration.load()});
        while (FQueue.size() > MaxQueued) {
            FPending.remove(FQueue.front().Key);
            FQueue.pop_front();
        }
    }
    FPool.start([this] { RunWorker(); });
    return {};
}

void TZelkThumbnailCache::Clear()
{
    ++FGeneration;
    {
        QMutexLocker lock(&FQueueLock);
        FQueue.clear();
    }
    FPending.clear();
    FFailed.clear();
    FPixmaps.clear();
}

void TZelkThumbnailCache::RunWorker()
{
    TRequest request;
    {
        QMutexLocker lock(&FQueueLock);
        if (FQueue.empty())
            return;
        request = std::move(FQueue.back());
        FQueue.pop_back();
    }
    if (FClosing || request.Generation != FGeneration.load())
        return;
    const QImage image = LoadOrMake(request.Path, request.Modified);
    QMetaObject::invokeMethod(
        this, [this, key = request.Key, generation = request.Generation, image] {
            Deliver(key, generation, image);
        },
        Qt::QueuedConnection);
}

void TZelkThumbnailCache::Deliver(quint32 key, uint64_t generation, const QImage& image)
{
    if (generation != FGeneration.load())
        return;
    FPending.remove(key);
    if (image.isNull()) {
        FFailed.insert(key);
    } else {
        auto* pixmap = new QPixmap(QPixmap::fromImage(image));
        FPixmaps.insert(key, pixmap, qMax(1, int(pixmap->width() * pixmap->height() * 4 / 1024)));
    }
    emit ThumbnailReady(key);
}
