#include "ZelkTypeCache.h"

#include "ZelkLinkEmblem.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace {

const QString FolderKey = QStringLiteral("/");
const QString LinkSuffix = QStringLiteral("/>");
const QString MissingLinkKey = QStringLiteral("/!");

bool IsReadableImageSuffix(const QString& lowerSuffix)
{
    static const QSet<QString> formats = [] {
        QSet<QString> set;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            set.insert(QString::fromLatin1(format).toLower());
        set.insert(QStringLiteral("jpg"));
        set.insert(QStringLiteral("jpeg"));
        set.remove(QStringLiteral("svg"));  // vector pictures draw at any size already
        set.remove(QStringLiteral("svgz"));
        set.remove(QStringLiteral("pdf"));
        return set;
    }();
    return formats.contains(lowerSuffix);
}

} // namespace

TZelkTypeCache::TZelkTypeCache() = default;

QStringView TZelkTypeCache::ExtensionOf(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot + 1 >= name.size())
        return {};
    return name.mid(dot + 1);
}

QString TZelkTypeCache::Describe(QStringView name, bool isFolder, const QMimeDatabase& mimeDb)
{
    if (isFolder)
        return QStringLiteral("文件夹");
    const QStringView extension = ExtensionOf(name);
    const QMimeType mime =
        mimeDb.mimeTypeForFile(QLatin1String("x.") + extension.toString().toLower(), QMimeDatabase::MatchExtension);
    if (!mime.isDefault() && !mime.comment().isEmpty())
        return mime.comment();
    if (!extension.isEmpty())
        return extension.toString().toUpper() + QStringLiteral(" 文件");
    return QStringLiteral("文件");
}

int TZelkTypeCache::TypeOf(QStringView name, bool isFolder, TZelkLinkTarget link,
                           const std::function<QString()>& samplePath)
{
    if (link != lkNone) {
        const QString key = link == lkMissing ? MissingLinkKey
                            : link == lkFolder ? FolderKey + LinkSuffix
                                               : ExtensionOf(name).toString().toLower() + LinkSuffix;
        const auto found = FIndexByKey.constFind(key);
        return found != FIndexByKey.cend() ? *found : AddLinkType(key, name, link, samplePath);
    }
    const QStringView extension = isFolder ? QStringView{} : ExtensionOf(name);
    const QString key = isFolder ? FolderKey : extension.toString().toLower();
    const auto found = FIndexByKey.constFind(key);
    if (found != FIndexByKey.cend())
        return *found;
    return AddType(key, isFolder, extension, samplePath ? samplePath() : QString());
}

int TZelkTypeCache::AddLinkType(const QString& key, QStringView name, TZelkLinkTarget link,
                                const std::function<QString()>& samplePath)
{
    TZelkFileType type;
    if (link == lkMissing) {
        type.Description = QStringLiteral("失效的快捷方式");
        type.Icon = ZelkLinkedIcon(FIconProvider.icon(QAbstractFileIconProvider::File));
    } else {
        // The sample path is the link's; the icon provider follows it.
        const TZelkFileType& target = Type(TypeOf(name, link == lkFolder, lkNone, samplePath));
        type.Description = link == lkFolder ? QStringLiteral("文件夹快捷方式") : target.Description;
        type.Icon = ZelkLinkedIcon(target.Icon);
        type.IsImage = target.IsImage;
    }
    const int index = int(FTypes.size());
    FTypes.push_back(std::move(type));
    FIndexByKey.insert(key, index);
    return index;
}

int TZelkTypeCache::AddType(const QString& key, bool isFolder, QStringView extension,
                            const QString& samplePath)
{
    TZelkFileType type;
    if (isFolder) {
        type.Description = QStringLiteral("文件夹");
        type.Icon = FIconProvider.icon(QAbstractFileIconProvider::Folder);
    } else {
        const QMimeType mime =
            FMimeDb.mimeTypeForFile(QLatin1String("x.") + key, QMimeDatabase::MatchExtension);
        type.Description = Describe(QStringLiteral("x.") + extension.toString(), false, FMimeDb);
        // The sample speaks for its extension only when it is a regular file:
        // the entry's kind may not be known yet (a folder named "src" asked
        // for before its details arrive), and an extensionless file's icon
        // comes from its content, which says nothing about other such files.
        if (!samplePath.isEmpty() && !extension.isEmpty()) {
            const QFileInfo sample(samplePath);
            if (sample.isFile())
                type.Icon = FIconProvider.icon(sample);
        }
        if (type.Icon.isNull() && !mime.isDefault())
            type.Icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        if (type.Icon.isNull())
            type.Icon = FIconProvider.icon(QAbstractFileIconProvider::File);
        type.IsImage = IsReadableImageSuffix(key);
    }
    const int index = int(FTypes.size());
    FTypes.push_back(std::move(type));
    FIndexByKey.insert(key, index);
    return index;
}
