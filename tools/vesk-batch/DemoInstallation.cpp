// The installation: its users, the settings row, the distributor's
// messages and the marketing pictures of the information panel.
#include "DemoContext.h"

#include "common/OrderNumber.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>
#include <QImage>
#include <QUrl>

namespace vesk::demo {

namespace {

void writeUsers(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_USUARI"),
                {QStringLiteral("USU_IDENTI"), QStringLiteral("USU_DESCRI"), QStringLiteral("USU_CODACE"),
                 QStringLiteral("USU_SENACE"), QStringLiteral("USU_TIPACE"), QStringLiteral("USU_STATUS"),
                 QStringLiteral("USU_PADRAO"), QStringLiteral("USU_LEMBRA"), QStringLiteral("USU_DICSEN"),
                 QStringLiteral("USU_USUALT"), QStringLiteral("USU_DATALT")});
    // Identity 1 is kept for the support user, which this data set does not
    // ship. Passwords are plain upper-case text: the logon replaces each by
    // its hash the first time the user logs on.
    const char *const users[][5] = {
        {"ADMINISTRADOR DEMONSTRACAO", "ADMIN", "ADMIN123", "0", "0"},
        {"GERENTE DEMONSTRACAO", "GERENTE", "GERENTE1", "1", "0"},
        {"COMPRADOR DEMONSTRACAO", "COMPRAS", "COMPRAS1", "2", "1"},
        {"BALCONISTA DEMONSTRACAO", "BALCAO", "BALCAO1", "3", "0"},
    };
    int id = 1;
    for (const auto &u : users)
        w.add({++id, QString::fromLatin1(u[0]), QString::fromLatin1(u[1]), QString::fromLatin1(u[2]), QString::fromLatin1(u[3]),
               QStringLiteral("0"), QString::fromLatin1(u[4]), QStringLiteral("1"), QStringLiteral("SENHA DO MANUAL"), 2, c.at(-1, 9)});
}

void writeMessages(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_ADMMES"),
                {QStringLiteral("MES_TIPMES"), QStringLiteral("MES_TITULO"), QStringLiteral("MES_DESCRI"),
                 QStringLiteral("MES_DATINI"), QStringLiteral("MES_DATFIM"), QStringLiteral("MES_SITREG")});
    const QVariant open;
    w.add({QStringLiteral("1"), QStringLiteral("Dica"), QStringLiteral("Use F2 para abrir a lista de produtos e ENTER para avançar."),
           c.at(-30), open, open});
    w.add({QStringLiteral("1"), QStringLiteral("Promoção do mês"), QStringLiteral("Genéricos com até 12% de desconto até o fim do mês."),
           c.at(-10), c.at(20, 23, 59, 59), open});
    w.add({QStringLiteral("2"), QStringLiteral("Horário de corte"), QStringLiteral("Pedidos fechados até as 14h são entregues no dia seguinte."),
           c.at(-60), open, open});
    w.add({QStringLiteral("3"), QStringLiteral("Aviso"), QStringLiteral("Feriado na próxima semana: confira as rotas de entrega."),
           c.at(-2), c.at(7, 23, 59, 59), open});
    w.add({QStringLiteral("4"), QStringLiteral("Controlados"), QStringLiteral("Mantenha a Autorização Especial em dia para comprar medicamentos controlados."),
           c.at(-5), c.at(25, 23, 59, 59), open});
    // Already over, not yet started, and withdrawn by the distributor.
    w.add({QStringLiteral("2"), QStringLiteral("Inventário"), QStringLiteral("Inventário anual: sem entregas no sábado."),
           c.at(-40), c.at(-33, 23, 59, 59), open});
    w.add({QStringLiteral("1"), QStringLiteral("Lançamentos"), QStringLiteral("Nova linha de protetores solares chega na próxima semana."),
           c.at(5), c.at(35, 23, 59, 59), open});
    w.add({QStringLiteral("4"), QStringLiteral("Mensagem retirada"), QStringLiteral("Esta mensagem foi retirada pela distribuidora."),
           c.at(-3), open, QStringLiteral("D")});
}

void updateSettings(DemoContext &c)
{
    // The data counts as freshly received this morning, so the demo can
    // create and send orders for the next days.
    Sql::exec(c.db,
              QStringLiteral("UPDATE TPD_SISTEM SET SIS_DATATU = ?, SIS_DIACON = ?, SIS_SEQPED = ?, SIS_DATALT = ? WHERE SIS_CODIGO = 1"),
              {c.at(0, 6), 7, c.ordersWritten, c.at(0, 6)});
}

/// A small banner: a colour gradient with a pharmacy cross, drawn pixel by
/// pixel so that no font or window system is needed.
QImage banner(QRgb from, QRgb to, int crossAt)
{
    const int w = 320, h = 120;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int t = x * 255 / (w - 1);
            line[x] = qRgb((qRed(from) * (255 - t) + qRed(to) * t) / 255, (qGreen(from) * (255 - t) + qGreen(to) * t) / 255,
                           (qBlue(from) * (255 - t) + qBlue(to) * t) / 255);
        }
    }
    const int cy = h / 2, arm = 30, half = 10;
    for (int y = cy - arm; y <= cy + arm; ++y)
        for (int x = crossAt - arm; x <= crossAt + arm; ++x)
            if (std::abs(x - crossAt) <= half || std::abs(y - cy) <= half)
                img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

} // namespace

void fillInstallation(DemoContext &c)
{
    writeUsers(c);
    writeMessages(c);
    updateSettings(c);
}

void fillMarketing(DemoContext &c, QStringList &written)
{
    const QDir dir(c.folder);
    const QString folder = dir.filePath(QStringLiteral("IMGMKT"));
    if (!QDir().mkpath(folder))
        throw VeskError(QStringLiteral("não foi possível criar a pasta %1").arg(folder));
    struct Picture {
        const char *file;
        QRgb from, to;
        int cross;
    };
    const Picture pictures[] = {
        {"promocao-genericos.jpg", qRgb(0, 122, 61), qRgb(120, 200, 80), 60},
        {"linha-verao.jpg", qRgb(255, 140, 0), qRgb(255, 215, 64), 160},
        {"controlados.jpg", qRgb(20, 60, 140), qRgb(90, 160, 220), 260},
    };
    RowWriter w(c.db, QStringLiteral("TPD_IMGMKT"), {QStringLiteral("IMG_URLIMG"), QStringLiteral("IMG_STATUS")});
    for (const Picture &p : pictures) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(p.file));
        // JPEG, because the information panel shows the "*.jpg" files of
        // the marketing folder.
        if (!banner(p.from, p.to, p.cross).save(path, "JPG", 90))
            throw VeskError(QStringLiteral("não foi possível gravar a imagem %1").arg(path));
        written << path;
        // Status "1": the picture is already in the marketing folder.
        w.add({QUrl::fromLocalFile(path).toString(), QStringLiteral("1")});
    }
}

} // namespace vesk::demo
