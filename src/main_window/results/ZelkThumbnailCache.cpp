/*
 * Makes picture thumbnails for the results list and keeps them in the desktop's shared thumbnail
 * cache: a PNG under the cache root's "normal" folder, named by the MD5 of the file's URI, with
 * failures recorded under a "fail" folder. Thumbnail() answers from an in-memory pixmap cache or
 * queues a request and starts a pool task. RunWorker() takes the newest request and calls
 * LoadOrMake() off the UI thread. Deliver() is queued back to the object's thread to fill the
 * pixmap cache and emit ThumbnailReady. Clear() bumps a generation so that requests and deliveries
 * from before it are dropped.
 */
#include "ZelkThumbnailCache.h"

#include "resultdata/ZelkNativePath.h"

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
// Costs are in KiB (Deliver charges width*height*4/1024), so this holds about 64 MiB of pixels.
constexpr int PixmapCacheKiB = 64 * 1024;

const QString UriKey = QStringLiteral("Thumb::URI");
const QString MTimeKey = QStringLiteral("Thumb::MTime");
const QString SizeKey = QStringLiteral("Thumb::Size");
const QString FailFolder = QStringLiteral("fail/zelksearch");

// Parents are made first by recursing on the part before the last slash. A failed mkdir still
// succeeds when the folder exists by then, e.g. made by another worker.
bool MakePrivateFolder(const QString& Path) {
  if (QFileInfo(Path).isDir()) return true;
  const int Slash = int(Path.lastIndexOf(u'/'));
  if (Slash > 0 && !MakePrivateFolder(Path.left(Slash))) return false;
  return ::mkdir(QFile::encodeName(Path).constData(), 0700) == 0 || QFileInfo(Path).isDir();
}

// A stored image counts only while its URI and modification time texts match the source now, so a
// file changed since is thumbnailed again.
bool MatchesSource(const QImage& Image, const QByteArray& Uri, int64_t Modified) {
  return !Image.isNull() && Image.text(UriKey).toUtf8() == Uri && Image.text(MTimeKey) == QString::number(Modified);
}

// Writes the image as a PNG readable by its owner only, atomically.
void StoreImage(const QImage& Image, const QString& File) {
  const QString Folder = QFileInfo(File).path();
  if (!MakePrivateFolder(Folder)) return;
  // Writing to a temporary in the same folder and renaming it over the target means readers never
  // see a half-written PNG. On any failure the temporary is removed automatically.
  QTemporaryFile Temporary(Folder + QStringLiteral("/.zelk-XXXXXX.png"));  // created 0600
  if (!Temporary.open() || !Image.save(&Temporary, "PNG") || !Temporary.flush()) return;
  if (std::rename(QFile::encodeName(Temporary.fileName()).constData(), QFile::encodeName(File).constData()) == 0)
    Temporary.setAutoRemove(false);
}

QString Md5Name(const QByteArray& Uri) {
  return QString::fromLatin1(QCryptographicHash::hash(Uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

}  // namespace

TZelkThumbnailCache::TZelkThumbnailCache(QObject* Parent) : QObject(Parent) {
  // At most two workers, and at least one.
  FPool.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 2));
  FPixmaps.setMaxCost(PixmapCacheKiB);
}

TZelkThumbnailCache::~TZelkThumbnailCache() {
  // Set before the queue is emptied so that tasks already started return early. waitForDone() then
  // keeps the object alive until every task has left.
  FClosing = true;
  {
    QMutexLocker Lock(&FQueueLock);
    FQueue.clear();
  }
  FPool.waitForDone();
}

QString TZelkThumbnailCache::CacheRoot() {
  QString Base = qEnvironmentVariable("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules require.
  if (Base.isEmpty() || !QDir::isAbsolutePath(Base)) Base = QDir::homePath() + QStringLiteral("/.cache");
  return Base + QStringLiteral("/thumbnails");
}

QByteArray TZelkThumbnailCache::UriOf(const QString& Path) {
  // Escaped as GLib's g_filename_to_uri() does, so that the MD5 names match
  // those that the desktop's own thumbnailers give: the file system's bytes,
  // with everything but these characters percent-encoded in upper case.
  static constexpr std::string_view Kept = "!$&'()*+,-./:=@_~";
  static constexpr char Hex[] = "0123456789ABCDEF";
  const QByteArray Bytes = ZelkEncodePath(Path);
  QByteArray Uri("file://");
  Uri.reserve(Uri.size() + Bytes.size() * 3);
  for (const char C : Bytes) {
    const auto Byte = static_cast<unsigned char>(C);
    // Bytes of 0x80 and above are always percent-encoded, whatever the locale's isalnum says.
    // Example: a space (0x20) becomes "%20" and byte 0xC3 becomes "%C3".
    if (std::isalnum(Byte) && Byte < 0x80)
      Uri += C;
    else if (Byte < 0x80 && Kept.find(C) != std::string_view::npos)
      Uri += C;
    else {
      Uri += '%';
      Uri += Hex[Byte >> 4];
      Uri += Hex[Byte & 0xF];
    }
  }
  return Uri;
}

QString TZelkThumbnailCache::CacheFileOf(const QString& Path) {
  return CacheRoot() + QStringLiteral("/normal/") + Md5Name(UriOf(Path));
}

QImage TZelkThumbnailCache::LoadOrMake(const QString& Path, int64_t Modified) {
  const QString Root = CacheRoot();
  const QByteArray Uri = UriOf(Path);
  const QString Name = Md5Name(Uri);
  const QString CacheFile = Root + QStringLiteral("/normal/") + Name;
  const QString FailFile = Root + u'/' + FailFolder + u'/' + Name;
  // Pictures inside the cache itself are neither looked up nor stored, so browsing the cache makes
  // no thumbnails of thumbnails.
  const bool InsideCache = Path.startsWith(Root + u'/');

  if (!InsideCache) {
    if (const QImage Cached(CacheFile); MatchesSource(Cached, Uri, Modified)) return Cached;
    if (const QImage Failed(FailFile); MatchesSource(Failed, Uri, Modified)) return {};
  }

  const QFileInfo Source(Path);
  if (!Source.isFile() || Source.size() > MaxSourceBytes) return {};
  QImageReader Reader(Path);
  Reader.setAutoTransform(true);
  const QSize Size = Reader.size();
  const bool Small = Size.isValid() && Size.width() <= NormalSize && Size.height() <= NormalSize;
  // Large pictures are decoded already scaled to fit, keeping their aspect ratio. The scaled()
  // below catches readers that report no size or ignore the scaled size.
  if (Size.isValid() && !Small) Reader.setScaledSize(Size.scaled(NormalSize, NormalSize, Qt::KeepAspectRatio));
  QImage Image = Reader.read();
  if (!Image.isNull() && (Image.width() > NormalSize || Image.height() > NormalSize))
    Image = Image.scaled(NormalSize, NormalSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (InsideCache || Small) return Image;  // nothing worth storing

  // A failed read is stored as a 1×1 transparent image with the same texts. MatchesSource then
  // recognises the failure until the file's modification time changes.
  QImage Record = Image.isNull() ? QImage(1, 1, QImage::Format_ARGB32) : Image;
  if (Image.isNull()) Record.fill(Qt::transparent);
  Record.setText(UriKey, QString::fromUtf8(Uri));
  Record.setText(MTimeKey, QString::number(Modified));
  Record.setText(SizeKey, QString::number(Source.size()));
  Record.setText(QStringLiteral("Software"), QStringLiteral("ZelkSearch"));
  StoreImage(Record, Image.isNull() ? FailFile : CacheFile);
  return Image;
}

QPixmap TZelkThumbnailCache::Thumbnail(quint32 Key, const QString& Path, int64_t Modified) {
  if (const QPixmap* Pixmap = FPixmaps.object(Key)) return *Pixmap;
  // FPixmaps, FPending and FFailed are touched only on the object's thread. The queue is shared
  // with workers, under FQueueLock.
  if (FPending.contains(Key) || FFailed.contains(Key)) return {};
  FPending.insert(Key);
  {
    QMutexLocker Lock(&FQueueLock);
    FQueue.push_back({Key, Path, Modified, FGeneration.load()});
    // The dropped keys leave FPending, so a row scrolled back into view can ask again.
    while (FQueue.size() > MaxQueued) {
      FPending.remove(FQueue.front().Key);
      FQueue.pop_front();
    }
  }
  // One task is started per request. Each takes from the back, so the newest rows come first, and
  // a task that finds the queue empty returns at once.
  FPool.start([this] { RunWorker(); });
  return {};
}

void TZelkThumbnailCache::Clear() {
  // Bumping the generation first makes requests already taken by workers, and deliveries already
  // queued, be discarded.
  ++FGeneration;
  {
    QMutexLocker Lock(&FQueueLock);
    FQueue.clear();
  }
  FPending.clear();
  FFailed.clear();
  FPixmaps.clear();
}

void TZelkThumbnailCache::RunWorker() {
  TRequest Request;
  {
    QMutexLocker Lock(&FQueueLock);
    if (FQueue.empty()) return;
    Request = std::move(FQueue.back());
    FQueue.pop_back();
  }
  if (FClosing || Request.Generation != FGeneration.load()) return;
  const QImage Image = LoadOrMake(Request.Path, Request.Modified);
  QMetaObject::invokeMethod(
      this, [this, Key = Request.Key, Generation = Request.Generation, Image] { Deliver(Key, Generation, Image); },
      Qt::QueuedConnection);
}

void TZelkThumbnailCache::Deliver(quint32 Key, uint64_t Generation, const QImage& Image) {
  if (Generation != FGeneration.load()) return;
  FPending.remove(Key);
  if (Image.isNull()) {
    FFailed.insert(Key);
  } else {
    auto* Pixmap = new QPixmap(QPixmap::fromImage(Image));
    // Example: a 256×256 pixmap costs 256. The minimum of 1 keeps tiny images from costing
    // nothing.
    FPixmaps.insert(Key, Pixmap, qMax(1, int(Pixmap->width() * Pixmap->height() * 4 / 1024)));
  }
  // Emitted for failures too, so listeners learn the key is settled.
  emit ThumbnailReady(Key);
}

#include "moc_ZelkThumbnailCache.cpp"
