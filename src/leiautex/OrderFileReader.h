#pragma once

#include "LayoutModel.h"
#include "UDmClient.h"
#include "model/OrderRows.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QFile;
class QSqlQuery;

namespace vesk::leiautex {

class TDMArq;

/// Reads order files with the default import layout of kind "1" and turns
/// them into orders in state "1" with their items. One reader lives as long
/// as the import screen (or one batch run); the header pairs, the last store
/// and the invalid-store flag carry over between the files of a run.
class OrderFileReader {
public:
    enum Result { Aborted = 0, Recorded = 1, NothingRecorded = 2, Stopped = 3, AlreadyBought = 4 };

    OrderFileReader(TDMArq &arq, TdmClient &client);
    ~OrderFileReader();

    /// Where files with recorded items are moved (created when missing).
    QString backupFolder;

    /// A run ("&Comprar") starts: the invalid-store and structured flags
    /// are cleared.
    void startRun();

    /// Reads one file in one transaction. The write lock is taken first,
    /// then the file's identity is checked against the files already bought
    /// (AlreadyBought: nothing is read), then the file is read. The orders
    /// of a file that stopped on an error are rolled back; a file in which
    /// any order recorded an item has its identity recorded with its orders
    /// and is moved to the backup folder after the commit.
    Result readOrderFile(const QString &path);

    /// Records the file in TPD_ARQIMP; a failure is shown and the run goes
    /// on. A file bought by the last reading is already recorded, with its
    /// identity, and a file found already bought is not recorded again.
    bool recordImportedFile(const QString &path);

    /// Moves a file to the backup folder (created when missing). A file of
    /// the same name already there is kept: this one gets a free name.
    bool moveToBackup(const QString &path);

    /// When the file of the last AlreadyBought was bought (database text).
    const QString &boughtAt() const { return m_boughtAt; }

    /// Lines longer than this are reported and skipped.
    static constexpr qsizetype kMaxLineBytes = 65536;

    /// Called after a file's orders are committed and before the file is
    /// moved: the point where a crash must not lead to buying it again.
    std::function<void(const QString &path)> afterCommit;

    // Figures of the last file, for the screen and the batch command.
    int ordersRead() const { return m_ordersRead; }
    int ordersRecorded() const { return m_ordersRecorded; }
    /// The last file recorded items but stayed in the import folder (its
    /// backup folder could not be made or it could not be moved there).
    bool moveFailed() const { return m_moveFailed; }

private:
    struct LineState;

    bool readFileHeader(const QString &firstLine);
    bool readFileName(const QString &fileName, int &pos);
    void processLine(const QString &line);
    bool readFields(const QString &line, LineState &st);
    int identifyRecord(const QString &line, const LayoutField &field);
    bool readField(const QString &line, const LayoutField &field, LineState &st);
    void processSeparator();
    void takeClient(const LayoutField &field, const QString &text, bool inRecord);
    QString translateReference(const QString &code);
    QString lookupByCode(const QString &line, const QString &code, TdmClient::Product &out);
    bool createOrder();
    void insertItem(const TdmClient::Product &product, const QString &quantity);
    /// What a written item step means for the file: counted, reported as a
    /// repeated product, reported as failed, or the file stopped.
    void recordItemStep(const OrderItem &item, const QString &quantity, const BatchStatement::Step &step);
    /// Writes the items held back for the server and accounts for each, in
    /// the file's order.
    void settleItems();
    void reportProduct(const QString &failure, const QString &code, const QString &quantity);
    void writeAccount(bool lineBelongsToNext = false);
    void storeChanged();
    void finishFile();
    bool alreadyBought(const QString &path, QFile &file);
    bool recordIdentity(const QString &path);
    bool dropEmptyOrders();
    void stopFile();
    int findIdentifier(int column, const QString &text) const;
    bool hasClientColumns(int &column, int &width) const;

    TDMArq &m_arq;
    TdmClient &m_client;
    std::unique_ptr<RowWriter<OrderItem>> m_itemWriter; // for the file being read
    // On a server the current order's items wait here and go out together
    // (settleItems) before the order is left, before the next line is
    // logged, and every kHeldItems items.
    struct HeldItem {
        OrderItem item;
        QString quantity;
    };
    std::vector<HeldItem> m_heldItems;
    QSet<int> m_orderProducts; // products of the current order, held or written
    static constexpr std::size_t kHeldItems = 1000;

    // Kept for the whole run (or screen).
    QList<QPair<QString, QString>> m_headerPairs;
    bool m_invalidClient = false;
    bool m_structured = false;
    QString m_lastClient;
    int m_lastClientColumn = 0;
    int m_lastClientWidth = 0;

    // Per file.
    int m_record = 0;
    int m_role = 0;
    QString m_clientCode;
    QString m_headerId;
    int m_headerIdColumn = 0;
    int m_headerIdWidth = 0;
    bool m_newOrder = true;
    QString m_orderNumber;
    QString m_orderTime;      // creation time of the current order, for its items
    QString m_external;       // the store's own number of the current order
    QVariant m_paramExternal; // values read for the next order statement
    QVariant m_paramNote;
    bool m_noInconsistencyYet = true;
    bool m_stopped = false;
    bool m_moveFailed = false;
    bool m_anyItemRecorded = false;
    bool m_accountWritten = false;
    bool m_lineItemCounted = false;
    QStringList m_ordersCreated;
    qint64 m_fileSize = 0;
    QString m_fileTime;
    QString m_fileHash;
    QString m_boughtAt;
    QString m_recordedPath;   // recorded in TPD_ARQIMP by the last reading
    QStringList m_afterFile;  // messages for the person, shown after the transaction
    int m_ordersRead = 0;
    int m_ordersRecorded = 0;
    int m_itemsRead = 0;
    int m_itemsRecorded = 0;
};

} // namespace vesk::leiautex
