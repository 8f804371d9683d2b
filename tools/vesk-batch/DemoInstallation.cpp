// The installation: its users, the settings row and the distributor's
// messages.
#include "DemoContext.h"

#include "common/Sql.h"
#include "common/VeskError.h"
#include "app/UserPassword.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vesk::demo {

namespace {

// Where the send-and-receive stand-in is said to listen.
constexpr const char *kStandInServer = "http://127.0.0.1:8080/veskweb";

QString demoDigest(const char *code, const char *password)
{
    const QByteArray salt = QCryptographicHash::hash(QByteArrayLiteral("vesk-demo:") + code, QCryptographicHash::Sha256).left(16);
    return UserPassword::hash(QString::fromLatin1(password), salt);
}

void writeUsers(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_USUARI"),
                {QStringLiteral("USU_IDENTI"), QStringLiteral("USU_DESCRI"), QStringLiteral("USU_CODACE"),
                 QStringLiteral("USU_SENACE"), QStringLiteral("USU_TIPACE"), QStringLiteral("USU_STATUS"),
                 QStringLiteral("USU_PADRAO"), QStringLiteral("USU_LEMBRA"), QStringLiteral("USU_DICSEN"),
                 QStringLiteral("USU_USUALT"), QStringLiteral("USU_DATALT")});
    // Identity 1 is kept for the support user, which this data set does not
    // ship. Passwords are stored as digests like any other; their salt comes
    // from the access code, so that the same seed gives the same file. No
    // user is the default one, so the demonstration starts at the logon
    // dialog. The administrator types the password every time: a remembered
    // one would let anyone at the desk log on with all rights.
    const char *const users[][5] = {
        {"ADMINISTRADOR DEMONSTRACAO", "ADMIN", "ADMIN123", "0", "0"},
        {"GERENTE DEMONSTRACAO", "GERENTE", "GERENTE1", "1", "0"},
        {"COMPRADOR DEMONSTRACAO", "COMPRAS", "COMPRAS1", "2", "0"},
        {"BALCONISTA DEMONSTRACAO", "BALCAO", "BALCAO1", "3", "0"},
    };
    int id = 1;
    for (const auto &u : users)
        w.add({++id, QString::fromLatin1(u[0]), QString::fromLatin1(u[1]), demoDigest(u[1], u[2]), QString::fromLatin1(u[3]),
               QStringLiteral("0"), QString::fromLatin1(u[4]), qstrcmp(u[3], "0") == 0 ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("SENHA DO MANUAL"), 2, c.at(-1, 9)});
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
    // The distributor's server is the send-and-receive stand-in on this
    // machine, so the settings screen of the demo can be saved as it is.
    Sql::exec(c.db,
              QStringLiteral("UPDATE TPD_SISTEM SET SIS_WSURL1 = ?, SIS_CODACE = ?, SIS_SENACE = ? WHERE SIS_CODIGO = 1"),
              {QString::fromLatin1(kStandInServer), QStringLiteral("DEMO"), QStringLiteral("DEMO")});
}

// The installation's contacts file, beside the database as it is beside the
// program in a demonstration set-up. One already there is the
// installation's own and stays.
void writeContacts(DemoContext &c, QStringList &written)
{
    const QString file = QDir(c.folder).filePath(QStringLiteral("VARIZUR.CTS"));
    if (QFileInfo::exists(file))
        return;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw VeskError(QStringLiteral("não foi possível gravar %1").arg(file));
    written << file;
    const QString text = QStringLiteral(
        "Distribuidora de demonstração\n"
        "\n"
        "Central de atendimento ao cliente\n"
        "Telefone: (11) 4000-0000 (segunda a sexta, das 8h às 18h)\n"
        "E-mail: atendimento@distribuidora.example\n"
        "\n"
        "Suporte ao sistema de pedidos\n"
        "Telefone: (11) 4000-0001\n"
        "E-mail: suporte@distribuidora.example\n"
        "\n"
        "Financeiro (títulos e limites de crédito)\n"
        "Telefone: (11) 4000-0002\n");
    if (f.write(text.toUtf8()) < 0 || !f.flush())
        throw VeskError(QStringLiteral("não foi possível gravar %1").arg(file));
}

} // namespace

void fillInstallation(DemoContext &c, QStringList &written)
{
    writeUsers(c);
    writeMessages(c);
    updateSettings(c);
    writeContacts(c, written);
}

} // namespace vesk::demo
