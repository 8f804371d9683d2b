#include "common/FileNames.h"

#include <gtest/gtest.h>

using namespace vesk;

// Names made of data (layout fields, the store's words, a folder typed in
// the settings) never lead a file out of its folder nor hide it.
TEST(FileNames, DataNeverLeadsAFileOutOfItsFolder)
{
    const struct {
        const char *name;
        const char *plain;
    } cases[] = {
        {"PEDIDO.TXT", "PEDIDO.TXT"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..\\..\\WINDOWS", "_.._WINDOWS"},
        {"C:\\PEDIDOS\\A.TXT", "C__PEDIDOS_A.TXT"},
        {"  .oculto ", "oculto"},
        {"...", ""},
        {"LINHA\r\nDUPLA\t", "LINHA__DUPLA_"},
        {"FARMÁCIA SÃO JOÃO", "FARMÁCIA SÃO JOÃO"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plainFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.plain)) << c.name;
}
