#include "common/Sql.h"
#include "common/ui/RecordTableModel.h"
#include "common/ui/TesLib.h"
#include "common/ui/TypedTableModel.h"
#include "support/TestDatabase.h"

#include <QTableView>
#include <gtest/gtest.h>

using namespace vesk;

TEST(TableModel, QueryRowsRefreshKeepingTheCurrentRow)
{
    test::TestDatabase data;
    for (const auto &[id, name] : {std::pair{1, "BETA"}, std::pair{2, "DELTA"}, std::pair{3, "GAMA"}})
        data.exec("INSERT INTO TPD_USUARI (USU_IDENTI, USU_DESCRI, USU_CODACE) VALUES (?, ?, ?)", {id, name, name});
    RecordTableModel model;
    model.setColumns({{"USU_DESCRI", "Nome"}, {"USU_CODACE", "Cód. Acesso"}});
    model.setKeyField("USU_IDENTI");
    model.setQuery(data.db(), "SELECT USU_IDENTI, USU_DESCRI, USU_CODACE FROM TPD_USUARI ORDER BY USU_DESCRI");
    model.refresh();
    QTableView view;
    view.setModel(&model);
    ASSERT_EQ(model.recordCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Cód. Acesso");
    view.setCurrentIndex(model.index(1, 1)); // DELTA

    data.exec("INSERT INTO TPD_USUARI (USU_IDENTI, USU_DESCRI) VALUES (4, 'ALFA')");
    RefreshKeepPosition(&view, model);
    EXPECT_EQ(model.recordCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(view.currentIndex().column(), 1);
    EXPECT_EQ(view.currentIndex().data().toString(), "DELTA");

    data.exec("DELETE FROM TPD_USUARI WHERE USU_IDENTI = 2");
    RefreshKeepPosition(&view, model); // the row is gone: no error
    EXPECT_EQ(model.recordCount(), 3);
}

TEST(TableModel, TypedRowsShowFormattedAndSaveOnlyWhenPosted)
{
    struct Item {
        int id;
        QString name;
        double price;
    };
    TypedTableModel<Item> model({
        {{"", "Produto"}, [](const Item &i) { return i.name; }, {}},
        {{"", "Preço", true, {}, 2}, [](const Item &i) { return i.price; }, [](Item &i, const QVariant &v) { i.price = v.toDouble(); }},
    });
    model.setKey([](const Item &i) { return i.id; });
    QList<double> saved;
    model.setSaver([&](const Item &row, const Item &) { saved << row.price; });
    model.setRows({{7, "DIPIRONA", 3.5}, {8, "AAS", 1.25}});

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(model.index(0, 1).data().toString(), "3,50");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "X"));
    ASSERT_TRUE(model.setData(model.index(1, 1), 2.0));
    EXPECT_TRUE(model.isModified());
    model.cancel();
    EXPECT_DOUBLE_EQ(model.row(1).price, 1.25);
    model.setData(model.index(1, 1), 2.0);
    model.post();
    EXPECT_EQ(saved, QList<double>{2.0});
    EXPECT_EQ(model.rowOf(8), 1);
    QLocale::setDefault(QLocale::c());
}
