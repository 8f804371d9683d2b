#pragma once

#include "support/TestDatabase.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace vesk::test {

/// One field of a test layout: `column` is the database column the field
/// carries (the vocabulary row is made on demand), `mask`/`op`/`factor`
/// the format.
struct TestField {
    TestField(int record_, int role_, int first_, int last_, QString column_ = {}, QString fixed_ = {},
              QString type_ = {}, QString mask_ = {}, QString op_ = {}, QVariant factor_ = {})
        : record(record_), role(role_), first(first_), last(last_), column(std::move(column_)), fixed(std::move(fixed_)),
          type(std::move(type_)), mask(std::move(mask_)), op(std::move(op_)), factor(std::move(factor_))
    {
    }
    int record = 1;
    int role = 2;
    int first = 1;
    int last = 1;
    QString column;
    QString fixed;
    QString type;
    QString mask;
    QString op;
    QVariant factor;
};

struct TestLayout {
    QString kind = QStringLiteral("1");
    QString direction = QStringLiteral("0");
    int isDefault = 1;
    int splitByDocument = 0;
    int splitByStore = 0;
    QVariant defaultClient;
    QString source;
    QString separator = QStringLiteral(".");
};

/// Writes layouts, their vocabulary rows, stores and products into a test
/// database, as the distributor's data and the layout editor would.
class LayoutFixture {
public:
    explicit LayoutFixture(TestDatabase &db);

    int addLayout(const TestLayout &head, const QList<TestField> &fields);
    void addKindSettings(const QString &kind, const QString &direction, const QString &folder, int autoExport = 0);

    void addStore(const QString &code, int clientId, int unitId = 1, const QString &cnpj = QString(),
                  const QString &reference = QString());
    void addProduct(int id, const QString &code, const QString &description);
    void addBarCode(const QString &barCode, int productId);

    QString fieldCode(const QString &column);
    QString formatCode(const QString &mask, const QString &op, const QVariant &factor);

private:
    TestDatabase &m_db;
    int m_nextLayout = 1;
    int m_nextField = 1;
    int m_nextFormat = 1;
    QHash<QString, QString> m_fields;
    QHash<QString, QString> m_formats;
};

/// Writes `bytes` to `dir`/`name`; returns the path.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes);
QByteArray readFile(const QString &path);

/// The program's folder of this build (vesk-batch, libleiautex.so).
QString binDir();

} // namespace vesk::test
