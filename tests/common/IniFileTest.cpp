#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vesk::IniFile;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace

TEST(IniFile, NamesMatchWithoutCaseAndValuesKeepTheirText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ConfDb.ini");
    writeAll(path, "; comentario\r\n[Vesk]\r\nDATASOURCE=C:\\Dados\\Base.db\r\nMaquina=servidor\r\n[Outra]\r\nVersao=9\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.value("VESK", "DataSource"), "C:\\Dados\\Base.db");
    EXPECT_EQ(ini.value("vesk", "maquina"), "servidor"); // not upper-cased on read
    EXPECT_EQ(ini.value("VESK", "Versao", "0"), "0");   // key of another section
    EXPECT_FALSE(ini.contains("VESK", "Mode"));
}

TEST(IniFile, SetValueRewritesOneLineAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ConfDb.ini");
    writeAll(path, "; mantido\r\n[VESK]\r\nversao=3\r\nMode=ReadWrite\r\n\r\n[X]\r\nA=1\r\n");
    IniFile ini(path);
    ini.setValue("Vesk", "Versao", "4");
    ini.setValue("VESK", "Maquina", "SERVIDOR");
    EXPECT_EQ(readAll(path), "; mantido\r\n[VESK]\r\nVersao=4\r\nMode=ReadWrite\r\nMaquina=SERVIDOR\r\n\r\n[X]\r\nA=1\r\n");
    IniFile again(path);
    EXPECT_EQ(again.value("VESK", "VERSAO"), "4");
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnWrite)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("nada.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.value("VESK", "Mode", "ReadWrite"), "ReadWrite");
    ini.setValue("VESK", "Versao", "1");
    EXPECT_EQ(readAll(dir.filePath("nada.ini")), "[VESK]\r\nVersao=1\r\n");
}

TEST(IniFile, FilesWrittenByWindowsToolsReadAndRoundTrip)
{
    QTemporaryDir dir;
    // Notepad's "ANSI": the folder's accented letter is one Windows-1252 byte.
    const QString ansi = dir.filePath("ansi.ini");
    writeAll(ansi, "[VESK]\r\nPathServer=C:\\Farm\xE1" "cia\\\r\nVersao=3\r\n");
    IniFile a(ansi);
    EXPECT_EQ(a.value("VESK", "PathServer"), QString::fromUtf8("C:\\Farmácia\\"));
    a.setValue("VESK", "Versao", "4");
    EXPECT_EQ(readAll(ansi), "[VESK]\r\nPathServer=C:\\Farm\xE1" "cia\\\r\nVersao=4\r\n");

    // Notepad's "UTF-8": a byte-order mark before the first section.
    const QString bom = dir.filePath("bom.ini");
    writeAll(bom, "\xEF\xBB\xBF[VESK]\r\nPathServer=/dados/farm\xC3\xA1" "cia/\r\nVersao=3\r\n");
    IniFile b(bom);
    EXPECT_EQ(b.value("VESK", "PathServer"), QString::fromUtf8("/dados/farmácia/"));
    b.setValue("VESK", "Versao", "4");
    EXPECT_EQ(readAll(bom), "\xEF\xBB\xBF[VESK]\r\nPathServer=/dados/farm\xC3\xA1" "cia/\r\nVersao=4\r\n");
}

TEST(IniFile, SetValueKeepsWhatWasWrittenSinceTheFileWasRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ConfDb.ini");
    writeAll(path, "[VESK]\r\nVersao=3\r\n");
    IniFile ini(path);
    // A technician (or another installation sharing the folder) edits it meanwhile.
    writeAll(path, "[VESK]\r\nVersao=3\r\nDataSource=/dados/VeskData.db\r\n");
    ini.setValue("VESK", "Versao", "4");
    EXPECT_EQ(readAll(path), "[VESK]\r\nVersao=4\r\nDataSource=/dados/VeskData.db\r\n");
    EXPECT_EQ(ini.value("VESK", "DataSource"), "/dados/VeskData.db");
}
