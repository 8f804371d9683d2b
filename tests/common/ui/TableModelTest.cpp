/*
 * Tests the table models that hold pending edits. RecordTableModel is filled either from a query
 * on TestDatabase or from in-memory records, with a poster callback saving each edited row.
 * TypedTableModel<T> is built from column specs, each with a getter and an optional setter, and
 * saves through a saver callback. Edits made with setData stay pending until post hands them to
 * the poster or saver, or until cancel restores the earlier values. RefreshKeepPosition reloads a
 * query model and puts the view back on the same record.
 */
#include "common/Sql.h"
#include "common/VeskError.h"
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
    // Each user's access code equals the name, so column 1 shows "DELTA" for DELTA's row.
    for (const auto &[id, name] : {std::pair{1, "BETA"}, std::pair{2, "DELTA"}, std::pair{3, "GAMA"}})
        data.exec("INSERT INTO TPD_USUARI (USU_IDENTI, USU_DESCRI, USU_CODACE) VALUES (?, ?, ?)", {id, name, name});
    RecordTableModel model;
    model.setColumns({{"USU_DESCRI", "Nome"}, {"USU_CODACE", "Cód. Acesso"}});
    // The key identifies the current record again after a refresh reorders the rows.
    model.setKeyField("USU_IDENTI");
    model.setQuery(data.db(), "SELECT USU_IDENTI, USU_DESCRI, USU_CODACE FROM TPD_USUARI ORDER BY USU_DESCRI");
    model.refresh();
    QTableView view;
    view.setModel(&model);
    ASSERT_EQ(model.recordCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Cód. Acesso");
    view.setCurrentIndex(model.index(1, 1)); // DELTA

    // ALFA sorts first, moving DELTA from row 1 to row 2. The refresh follows it there and keeps
    // column 1.
    data.exec("INSERT INTO TPD_USUARI (USU_IDENTI, USU_DESCRI) VALUES (4, 'ALFA')");
    RefreshKeepPosition(&view, model);
    EXPECT_EQ(model.recordCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(view.currentIndex().column(), 1);
    EXPECT_EQ(view.currentIndex().data().toString(), "DELTA");

    data.exec("DELETE FROM TPD_USUARI WHERE USU_IDENTI = 2");
    // The current record was deleted, so the refresh still completes and finds three rows.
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
    // "Produto" has no setter, so it is not editable and setData on it returns false. "Preço" is
    // editable with 2 decimals, so 3.5 shows as "3,50" under the Brazilian default locale.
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
    // Cancel restores the pending 2.0 to 1.25, and the saver is not called.
    model.cancel();
    EXPECT_DOUBLE_EQ(model.row(1).price, 1.25);
    model.setData(model.index(1, 1), 2.0);
    // Post calls the saver once, with the edited row's 2.0.
    model.post();
    EXPECT_EQ(saved, QList<double>{2.0});
    // rowOf finds id 8 through the key lambda, at row 1.
    EXPECT_EQ(model.rowOf(8), 1);
    // Restores the C locale so later tests do not format in Portuguese.
    QLocale::setDefault(QLocale::c());
}

TEST(TableModel, APostThatFailsHalfWayKeepsOnlyTheUnsavedRowsPending)
{
    // Two edited rows, the second refused by the database: the first is
    // saved, so cancelling afterwards must not show its old value again.
    RecordTableModel records;
    records.setColumns({{"ID", "Id"}, {"NOME", "Nome", true}});
    records.setRecords({"ID", "NOME"}, {{1, "A"}, {2, "B"}});
    // The poster refuses only the row with id 2, so row 1 is saved before post throws.
    records.setPoster([](const QStringList &, const QVariantList &values, const QVariantList &) {
        if (values.at(0).toInt() == 2)
            throw VeskError("recusado");
    });
    records.setData(records.index(0, 1), "A2");
    records.setData(records.index(1, 1), "B2");
    EXPECT_THROW(records.post(), VeskError);
    // After the failure the model is still modified, because row 2 stays pending.
    EXPECT_TRUE(records.isModified());
    records.cancel();
    // Cancel undoes only the unsaved row: row 1 keeps "A2" and row 2 returns to "B".
    EXPECT_EQ(records.value(0, "NOME").toString(), "A2");
    EXPECT_EQ(records.value(1, "NOME").toString(), "B");

    struct Item {
        int id;
        QString name;
    };
    TypedTableModel<Item> typed({{{"", "Nome", true}, [](const Item &i) { return i.name; },
                                  [](Item &i, const QVariant &v) { i.name = v.toString(); }}});
    typed.setSaver([](const Item &row, const Item &) {
        if (row.id == 2)
            throw VeskError("recusado");
    });
    typed.setRows({{1, "A"}, {2, "B"}});
    typed.setData(typed.index(0, 0), "A2");
    typed.setData(typed.index(1, 0), "B2");
    // The typed model behaves the same: its saver refuses row 2, and cancel keeps "A2" while
    // restoring "B".
    EXPECT_THROW(typed.post(), VeskError);
    EXPECT_TRUE(typed.isModified());
    typed.cancel();
    EXPECT_EQ(typed.row(0).name, "A2");
    EXPECT_EQ(typed.row(1).name, "B");
}
