// Fuzz target: the mask patterns of the layout vocabulary, which come from
// the database. The first byte picks the pattern language; the pattern is
// the text up to a zero byte; what follows makes the arguments.
#include "leiautex/MaskFormatter.h"

#include <QDateTime>
#include <QVariantList>

#include <cstdint>
#include <cstring>

using namespace vesk::leiautex;

namespace {

// Typed arguments from the bytes: one byte says the type, up to eight the
// value.
QVariantList arguments(const uint8_t *data, size_t size)
{
    QVariantList args;
    size_t i = 0;
    while (i < size && args.size() < 16) {
        const uint8_t kind = data[i++] % 3;
        uint64_t raw = 0;
        const size_t n = std::min<size_t>(8, size - i);
        std::memcpy(&raw, data + i, n);
        i += n;
        if (kind == 0) {
            args << QVariant::fromValue(qint64(raw));
        } else if (kind == 1) {
            double d;
            std::memcpy(&d, &raw, sizeof d);
            args << d;
        } else {
            args << QString::fromLatin1(reinterpret_cast<const char *>(data + i - n), qsizetype(n));
        }
    }
    return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t which = data[0] % 3;
    const uint8_t *rest = data + 1;
    size_t restSize = size - 1;
    const void *zero = std::memchr(rest, 0, restSize);
    const size_t patternSize = zero ? size_t(static_cast<const uint8_t *>(zero) - rest) : restSize;
    const QString pattern = QString::fromLatin1(reinterpret_cast<const char *>(rest), qsizetype(patternSize));
    const uint8_t *tail = rest + std::min(restSize, patternSize + 1);
    const size_t tailSize = restSize - std::min(restSize, patternSize + 1);
    if (which == 0) {
        (void)MaskFormatter::printf(pattern, arguments(tail, tailSize));
    } else if (which == 1) {
        (void)MaskFormatter::dateTime(pattern, QDateTime(QDate(2026, 12, 13), QTime(4, 5, 6)));
    } else if (tailSize >= 10) {
        double value;
        std::memcpy(&value, tail, sizeof value);
        // Digits as a layout field could ask for them (a field is at most
        // a few thousand characters wide).
        (void)MaskFormatter::fixed(value, tail[8] % 64, tail[9] % 20, tail[8] & 0x80 ? u',' : u'.');
    }
    return 0;
}
