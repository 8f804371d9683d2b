// The same installation seen from a database file and from a server: the
// orders inquiry over every order, one order opened on the order screen and
// the information panel naming the database, as pictures for docs/screens.
//   vesk-screenshots-orders PROGRAM_FOLDER OUTPUT_FOLDER NAME_PREFIX
// The program folder is read as the program reads it: its ConfDb.ini says
// whether the database is the file there or a database on a server. The
// order opened is the one with the most items; the period shown runs from
// the first order's day to the last's, so the pictures do not depend on
// the day they are taken.
#include "app/UDmVesk.h"
#include "common/Sql.h"
#include "common/ui/MessageBoxInteraction.h"
#include "order_entry/UCadPedido.h"
#include "orders/UDmPedido.h"
#include "shell/UInfo.h"
#include "inquiries/UPesqPedido.h"
#include "common/ui/DateEdit.h"
#include "Pictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QSqlQuery>

#include <cstdio>

using namespace vesk;

namespace {

QString g_out;
QString g_prefix;

using pictures::settle;

void save(QWidget *w, const QString &name)
{
    pictures::save(w, QDir(g_out).filePath(g_prefix + name + QStringLiteral(".png")), 400);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc < 4) {
        std::fprintf(stderr, "uso: vesk-screenshots-orders PASTA_DO_PROGRAMA PASTA_DE_SAIDA PREFIXO\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[2]);
    g_prefix = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(g_out);
    MessageBoxInteraction ui;
    TdmVesk dm(QString::fromLocal8Bit(argv[1]), ui);
    if (!dm.isOpen())
        return 1;
    try {
        TGlobal &g = dm.global();
        g.UserId = 4;
        g.UserType = QStringLiteral("0");
        g.UserName = QStringLiteral("COMPRADOR DEMONSTRACAO");
        QSqlDatabase db = dm.connection();
        const QDate first = QDate::fromString(
            Sql::scalar(db, QStringLiteral("SELECT MIN(substr(CAST(PED_DATINI AS TEXT), 1, 10)) FROM TPD_PEDIDO")).toString(),
            Qt::ISODate);
        const QDate last = QDate::fromString(
            Sql::scalar(db, QStringLiteral("SELECT MAX(substr(CAST(PED_DATINI AS TEXT), 1, 10)) FROM TPD_PEDIDO")).toString(),
            Qt::ISODate);
        g.DataValidUntil = QDateTime(last.addDays(1), QTime(0, 0));
        TdmPedido engine(db, g, ui);

        {
            TfrmPesqPedido orders(dm, engine);
            orders.today = [last] { return last; };
            orders.resize(1366, 700);
            orders.show();
            settle();
            orders.dtpDataIni->setDate(first);
            orders.dtpDataFim->setDate(last);
            orders.cbxClient->setCurrentIndex(0);
            orders.ApplyFilters();
            save(&orders, QStringLiteral("pedidos"));
        }
        {
            QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT PED_PEDPAL FROM TPD_PEDIDO ORDER BY PED_QTDITE DESC, PED_PEDPAL "
                                                       "LIMIT 1"));
            if (q.next()) {
                TfrmCadPedido screen(dm, engine, ui, q.value(0).toString(), QStringLiteral("PEDIDO"), false);
                screen.resize(1366, 768);
                save(&screen, QStringLiteral("pedido"));
                screen.reject();
            }
        }
        {
            TfrmInfo info(dm);
            info.resize(1000, 560);
            save(&info, QStringLiteral("info"));
        }
    } catch (const VeskError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
