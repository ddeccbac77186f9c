#include "ZelkRtlUtils.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QIcon>
#include <QImageReader>

QString ZelkResourcePath(const QString& ResType, const QString& ResName)
{
    return QStringLiteral(":/res/") + ResType.toUpper() + QLatin1Char('/') + ResName.toUpper();
}

bool LoadResourceStream(const QString& ResType, const QString& ResName, QIODevice* Stream)
{
    if (Stream == nullptr || !Stream->isWritable())
        return false;
    // An empty type or name would make a folder path of the resource tree.
    if (ResType.isEmpty() || ResName.isEmpty())
        return false;
    QFile resource(ZelkResourcePath(ResType, ResName));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    // Compiled-in resources are small; one read is enough.
    const QByteArray content = resource.readAll();
    return Stream->write(content) == content.size();
}

QPixmap LoadBitmapResource(const QString& Name)
{
    if (Name.isEmpty())
        return {};
    QPixmap bitmap;
    // The format is named, so a resource of another kind fails to load instead
    // of being guessed at.
    bitmap.load(ZelkResourcePath(QStringLiteral("BITMAP"), Name), "BMP");
    return bitmap;
}

QPixmap LoadGifResource(const QString& Name)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    if (!LoadResourceStream(QStringLiteral("GIFIMAGE"), Name, &stream))
        return {};
    stream.seek(0);
    QImageReader decoder(&stream, "gif");
    const QImage picture = decoder.read();
    return picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
}

QIcon ZelkAppIcon()
{
    QIcon icon;
    for (const char* file : {":/icons/zelksearch-16.png", ":/icons/zelksearch-32.png",
                             ":/icons/zelksearch-48.png", ":/icons/zelksearch.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}
