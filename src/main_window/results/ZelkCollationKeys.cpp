#include "ZelkCollationKeys.h"

#include <unicode/ucol.h>

TZelkCollationKeys::TZelkCollationKeys(const QLocale& locale, bool numeric, bool caseSensitive)
{
    const QByteArray name = locale.language() == QLocale::C ? QByteArray() : locale.name().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    FCollator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        if (FCollator)
            ucol_close(FCollator);
        FCollator = nullptr;
        return;
    }
    ucol_setAttribute(FCollator, UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, &status);
    ucol_setStrength(FCollator, caseSensitive ? UCOL_TERTIARY : UCOL_SECONDARY);
}

TZelkCollationKeys::~TZelkCollationKeys()
{
    if (FCollator)
        ucol_close(FCollator);
}

uint32_t TZelkCollationKeys::Add(QStringView text)
{
    const size_t offset = FBytes.size();
    FOffsets.push_back(offset);
    if (!FCollator) {
        // Each UTF-16 unit as three non-zero bytes, most significant first:
        // strcmp then keeps the code-unit order.
        for (QChar c : text) {
            const char16_t unit = c.unicode();
            FBytes.push_back(char(0x80 | (unit >> 10)));
            FBytes.push_back(char(0x80 | ((unit >> 4) & 0x3F)));
            FBytes.push_back(char(0x80 | (unit & 0xF)));
        }
        FBytes.push_back('\0');
        return uint32_t(FOffsets.size() - 1);
    }
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    int32_t room = int32_t(text.size()) * 4 + 16;
    for (;;) {
        FBytes.resize(offset + size_t(room));
        const int32_t needed = ucol_getSortKey(FCollator, source, length,
                                               reinterpret_cast<uint8_t*>(FBytes.data() + offset), room);
        if (needed <= room) {
            FBytes.resize(offset + size_t(needed > 0 ? needed : 1));
            if (needed <= 0)
                FBytes[offset] = '\0';
            break;
        }
        room = needed;
    }
    return uint32_t(FOffsets.size() - 1);
}
