#include "ZelkFileDetails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t AttributesOf(const char* Path, mode_t Mode, uint64_t StatxAttributes)
{
    uint32_t Attributes = 0;
    if (S_ISDIR(Mode))
        Attributes |= faDirectory;
    else if (S_ISREG(Mode))
        Attributes |= faArchive;
    else if (S_ISLNK(Mode))
        Attributes |= faReparsePoint;
    else
        Attributes |= faDevice;
    if ((Mode & S_IWUSR) == 0)
        Attributes |= faReadonly;
    const char* Slash = nullptr;
    for (const char* P = Path; *P; ++P)
        if (*P == '/')
            Slash = P;
    const char* Name = Slash ? Slash + 1 : Path;
    if (Name[0] == '.')
        Attributes |= faHidden;
#ifdef STATX_ATTR_COMPRESSED
    if (StatxAttributes & STATX_ATTR_COMPRESSED)
        Attributes |= faCompressed;
    if (StatxAttributes & STATX_ATTR_ENCRYPTED)
        Attributes |= faEncrypted;
#else
    (void)statxAttributes;
#endif
    return Attributes;
}

// Follows a link to what it points to; the size is the target's.
void DescribeLinkTarget(const char* Path, TZelkFileDetails& Details)
{
    struct stat Target {};
    if (stat(Path, &Target) != 0) {
        Details.Link = lkMissing;
        Details.Size = 0;
    } else if (S_ISDIR(Target.st_mode)) {
        Details.Link = lkFolder;
        Details.Size = 0;
    } else {
        Details.Link = lkFile;
        Details.Size = Target.st_size;
    }
}

} // namespace

TZelkFileDetails ReadZelkFileDetails(const QByteArray& NativePath)
{
    TZelkFileDetails Details;
    const char* Path = NativePath.constData();
#ifdef STATX_BTIME
    struct statx Sx {};
    if (statx(AT_FDCWD, Path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_BASIC_STATS | STATX_BTIME, &Sx) != 0)
        return Details;
    Details.Exists = true;
    Details.Attributes = AttributesOf(Path, Sx.stx_mode, Sx.stx_attributes & Sx.stx_attributes_mask);
    Details.Size = static_cast<int64_t>(Sx.stx_size);
    Details.Modified = Sx.stx_mtime.tv_sec;
    Details.Accessed = Sx.stx_atime.tv_sec;
    Details.Created = (Sx.stx_mask & STATX_BTIME) ? Sx.stx_btime.tv_sec : Sx.stx_mtime.tv_sec;
    if (S_ISLNK(Sx.stx_mode))
        DescribeLinkTarget(Path, Details);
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
    return Details;
}

bool ZelkPathReachable(const QByteArray& NativePath)
{
    struct stat St {};
    return stat(NativePath.constData(), &St) == 0;
}

QByteArray ReadZelkLinkTarget(const QByteArray& NativePath)
{
    QByteArray Target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t Length = readlink(NativePath.constData(), Target.data(), size_t(Target.size()));
        if (Length < 0)
            return {};
        if (Length < Target.size()) {
            Target.truncate(Length);
            return Target;
        }
        if (Target.size() >= 65536)
            return {};
        Target.resize(Target.size() * 4);
    }
}
