#include "ZelkRtlUtils.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QIcon>
#include <QImageReader>

QString ZelkResourcePath(const QString& ResType, const QString& ResName) {
  return QStringLiteral(":/res/") + ResType.toUpper() + QLatin1Char('/') + ResName.toUpper();
}

bool LoadResourceStream(const QString& ResType, const QString& ResName, QIODevice* Stream) {
  if (Stream == nullptr || !Stream->isWritable()) return false;
  // An empty type or name would make a folder path of the resource tree.
  if (ResType.isEmpty() || ResName.isEmpty()) return false;
  QFile Resource(ZelkResourcePath(ResType, ResName));
  if (!Resource.open(QIODevice::ReadOnly)) return false;
  // Compiled-in resources are small; one read is enough.
  const QByteArray Content = Resource.readAll();
  return Stream->write(Content) == Content.size();
}

QPixmap LoadBitmapResource(const QString& Name) {
  if (Name.isEmpty()) return {};
  QPixmap Bitmap;
  // The format is named, so a resource of another kind fails to load instead
  // of being guessed at.
  Bitmap.load(ZelkResourcePath(QStringLiteral("BITMAP"), Name), "BMP");
  return Bitmap;
}

QPixmap LoadGifResource(const QString& Name) {
  QBuffer Stream;
  Stream.open(QIODevice::ReadWrite);
  if (!LoadResourceStream(QStringLiteral("GIFIMAGE"), Name, &Stream)) return {};
  Stream.seek(0);
  QImageReader Decoder(&Stream, "gif");
  const QImage Picture = Decoder.read();
  return Picture.isNull() ? QPixmap() : QPixmap::fromImage(Picture);
}

QIcon ZelkAppIcon() {
  QIcon Icon;
  for (const char* File : {":/icons/zelksearch-16.png", ":/icons/zelksearch-32.png", ":/icons/zelksearch-48.png",
                           ":/icons/zelksearch.png"})
    Icon.addFile(QString::fromLatin1(File));
  return Icon;
}
