// Fuzz target: the order file reader on any bytes, with a layout of file
// header, document headers (store, the store's number) and items (product,
// quantity), and stores and products it can find.
#include "leiautex/LayoutFixture.h"
#include "common/Interaction.h"
#include "leiautex/ActivityLog.h"
#include "leiautex/OrderFileReader.h"
#include "leiautex/UDMArq.h"
#include "leiautex/UDmClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

namespace {

// World is built once per process, as a static in the fuzz entry, and holds a database seeded with
// two stores, two products, a bar code and one order layout, with the reader wired to it. Fields
// are constructed in declaration order, so db exists before fx, ui and log exist before arq, and
// arq and client exist before reader. Moving a field above what it is built from would hand it an
// unconstructed object.
struct World {
    World()
    {
        // Speed over durability: the runs are thrown away.
        db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        fx.addStore(QStringLiteral("000042"), 42);
        fx.addStore(QStringLiteral("000043"), 43, 1, QStringLiteral("12345678000199"), QStringLiteral("REF1"));
        fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA"));
        fx.addProduct(2, QStringLiteral("456"), QStringLiteral("AAS"));
        fx.addBarCode(QStringLiteral("7891234567895"), 2);
        // Going by the fixed values in the first column, a record starting with '1' is a document
        // header carrying the store code and a number. One starting with '2' is an item keyed by
        // product code, and one starting with '3' is an item keyed by bar code, each followed by a
        // five-column quantity.
        fx.addLayout({}, {{-1, -1, 1, 6, QStringLiteral("RPD_GENER1")},
                          {1, 1, 1, 1, {}, QStringLiteral("1")},
                          {1, 1, 2, 7, QStringLiteral("CTR_CODCLI")},
                          {1, 1, 8, 15, QStringLiteral("RPD_EXTERN")},
                          {2, 2, 1, 1, {}, QStringLiteral("2")},
                          {2, 2, 2, 14, QStringLiteral("RIT_PRO_CODEXT")},
                          {2, 2, 15, 19, QStringLiteral("RIT_QTDPED")},
                          {3, 2, 1, 1, {}, QStringLiteral("3")},
                          {3, 2, 2, 14, QStringLiteral("RIT_PRO_CODBAR")},
                          {3, 2, 15, 19, QStringLiteral("RIT_QTDPED")}});
        arq.openKindSettings(FileKind::Orders, Direction::Import);
        // The backup folder lives inside the temporary folder, so each run can wipe it without
        // touching anything outside.
        reader.backupFolder = QDir(dir.path()).filePath(QStringLiteral("BKP"));
        path = QDir(dir.path()).filePath(QStringLiteral("PED.TXT"));
    }

    TestDatabase db;
    LayoutFixture fx{db};
    HeadlessInteraction ui;
    MemoryLog log;
    TDMArq arq{db.db(), ui, log};
    TdmClient client{db.db()};
    OrderFileReader reader{arq, client};
    QTemporaryDir dir;
    QString path;
    // Counts calls, so that stored orders can be purged every 200th run.
    int runs = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_order_file";
    static char *argv[] = {name, nullptr};
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life. The application is a static declared before World, so it exists before World is first
    // built.
    static QCoreApplication app(argc, argv);
    static World w;
    // Set on every call, so that no input can leave the interaction asking questions.
    w.ui.quiet = true;

    QFile f(w.path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    // The run is started before each read. The file is recorded as imported only when the read did
    // not abort, as a finished import would be.
    w.reader.startRun();
    if (w.reader.readOrderFile(w.path) != OrderFileReader::Aborted)
        w.reader.recordImportedFile(w.path);
    // The input file, the backups, and all three log lists are cleared, so each input starts from
    // the same state and memory does not grow with the run count.
    QFile::remove(w.path);
    QDir(w.reader.backupFolder).removeRecursively();
    w.log.messages.clear();
    w.log.report.clear();
    w.log.errors.clear();
    // What the runs buy goes now and then, or the database grows for ever.
    if (++w.runs % 200 == 0) {
        // On runs 200, 400 and so on, the three order tables are emptied, item rows first.
        w.db.exec(QStringLiteral("DELETE FROM TPD_ITEPED"));
        w.db.exec(QStringLiteral("DELETE FROM TPD_PEDIDO"));
        w.db.exec(QStringLiteral("DELETE FROM TPD_ARQIMP"));
    }
    return 0;
}
