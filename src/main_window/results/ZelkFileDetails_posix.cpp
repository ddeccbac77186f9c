#include "ZelkFileDetails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t AttributesOf(const char* path, mode_t mode, uint64_t statxAttributes)
{
    uint32_t attributes = 0;
    if (S_ISDIR(mode))
        attributes |= faDirectory;
    else if (S_ISREG(mode))
        attributes |= faArchive;
    else if (S_ISLNK(mode))
        attributes |= faReparsePoint;
    else
        attributes |= faDevice;
    if ((mode & S_IWUSR) == 0)
        attributes |= faReadonly;
    const char* slash = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '/')
            slash = p;
    const char* name = slash ? slash + 1 : path;
    if (name[0] == '.')
        attributes |= faHidden;
#ifdef STATX_ATTR_COMPRESSED
    if (statxAttributes & STATX_ATTR_COMPRESSED)
        attributes |= faCompressed;
    if (statxAttributes & STATX_ATTR_ENCRYPTED)
        attributes |= faEncrypted;
#else
    (void)statxAttributes;
#endif
    return attributes;
}

// Follows a link to what it points to; the size is the target's.
void DescribeLinkTarget(const char* path, TZelkFileDetails& details)
{
    struct stat target {};
    if (stat(path, &target) != 0) {
        details.Link = lkMissing;
        details.Size = 0;
    } else if (S_ISDIR(target.st_mode)) {
        details.Link = lkFolder;
        details.Size = 0;
    } else {
        details.Link = lkFile;
        details.Size = target.st_size;
    }
}

} // namespace

TZelkFileDetails ReadZelkFileDetails(const QByteArray& nativePath)
{
    TZelkFileDetails details;
    const char* path = nativePath.constData();
#ifdef STATX_BTIME
    struct statx sx {};
    if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return details;
    details.Exists = true;
    details.Attributes = AttributesOf(path, sx.stx_mode, sx.stx_attributes & sx.stx_attributes_mask);
    details.Size = static_cast<int64_t>(sx.stx_size);
    details.Modified = sx.stx_mtime.tv_sec;
    details.Accessed = sx.stx_atime.tv_sec;
    details.Created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    if (S_ISLNK(sx.stx_mode))
        DescribeLinkTarget(path, details);
#else
    struct stat st {};
    if (lstat(path, &st) != 0)
        return details;
    details.Exists = true;
    details.Attributes = AttributesOf(path, st.st_mode, 0);
    details.Size = st.st_size;
    details.Modified = st.st_mtime;
    details.Accessed = st.st_atime;
    details.Created = st.st_mtime;
    if (S_ISLNK(st.st_mode))
        DescribeLinkTarget(path, details);
#endif
    return details;
}

bool ZelkPathReachable(const QByteArray& nativePath)
{
    struct stat st {};
    return stat(nativePath.constData(), &st) == 0;
}

QByteArray ReadZelkLinkTarget(const QByteArray& nativePath)
{
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = readlink(nativePath.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return {};
        if (length < target.size()) {
            target.truncate(length);
            return target;
        }
        if (target.size() >= 65536)
            return {};
        target.resize(target.size() * 4);
    }
}
