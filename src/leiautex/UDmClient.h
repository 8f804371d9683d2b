#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace vesk::leiautex {

/// Product look-up of the order file reader: by the distributor's product
/// code or by bar code, with statements prepared once per screen.
class TdmClient {
public:
    explicit TdmClient(QSqlDatabase db);
    ~TdmClient();

    struct Product {
        qint64 id = 0;
        QString code;
        QString description;
    };

    /// "0" when found; otherwise the failure code: "-1" blank code, "-3"
    /// not found (neither as product code nor as bar code), "-4" database
    /// error, or a bar-code failure when the code is not a number.
    QString findByCode(const QString &code, Product &out);
    /// "0" when found; "-101" blank, "-2" not a number, "-102" not found,
    /// "-103" database error.
    QString findByBarCode(const QString &barCode, Product &out);

    /// The message of the last database error.
    const QString &lastError() const { return m_lastError; }

    /// Forgets the products looked up so far. A code found (or not) is
    /// remembered until then: an order file names the same products for
    /// store after store, and the catalogue does not change while a file is
    /// read (its reader calls this as each file starts).
    void forget();

    /// Codes of one kind looked up one by one in a file before the rest are
    /// read in one go: a file that names this many products names many more.
    static constexpr int kReadWholeAfter = 1000;

private:
    struct Answer {
        bool found = false;
        Product product;
    };
    bool run(QSqlQuery &q, const QString &key, Product &out, bool &found);
    /// Codes of one kind asked in this file.
    struct Known {
        QHash<qint64, Answer> answers;
        bool whole = false; // the whole table read: a code not here is no product's
    };
    bool lookUp(QSqlQuery &q, Known &known, const char *wholeSql, qint64 key, Product &out, bool &found);
    /// Reads every code of a kind in one statement (`wholeSql`: code, id,
    /// code, description, in the order a single look-up prefers).
    bool readWhole(Known &known, const char *wholeSql);

    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_byCode;
    std::unique_ptr<QSqlQuery> m_byBarCode;
    Known m_knownCodes;
    Known m_knownBarCodes;
    QString m_lastError;
};

} // namespace vesk::leiautex
