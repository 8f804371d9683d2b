// Fuzz target: "ConfDb.ini" as any bytes (Windows-1252, UTF-8 with or
// without a byte-order mark, damaged): read, look up, and rewrite one key.
#include "common/IniFile.h"
#include "common/VeskError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("ConfDb.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    (void)ini.value(QStringLiteral("VESK"), QStringLiteral("DataSource"));
    (void)ini.contains(QStringLiteral("vesk"), QStringLiteral("PathServer"));
    try {
        ini.setValue(QStringLiteral("VESK"), QStringLiteral("Versao"), QStringLiteral("2.0 çã"));
        IniFile again(path);
        if (again.value(QStringLiteral("VESK"), QStringLiteral("Versao")) != QStringLiteral("2.0 çã"))
            __builtin_trap(); // a key written must read back
    } catch (const VeskError &) {
    }
    return 0;
}
