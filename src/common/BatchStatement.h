#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace vesk {

/// One statement run for many rows of a batch write (the items and
/// discounts of a whole order). On an SQLite connection whose driver runs on
/// the very SQLite library this program links, the values are bound straight
/// into SQLite's statement, as Qt's driver binds them (same types): the
/// driver names every positional value it binds (a text formatted and looked
/// up per value), which was most of the time of writing a whole order.
/// On a PostgreSQL connection the statement is prepared once on the server
/// through the connection's own client library and each row sent as its
/// parameters alone (Qt's driver spells every row out as a new EXECUTE
/// statement for the server to parse). Everywhere else it is an ordinary
/// prepared QSqlQuery.
class BatchStatement {
public:
    /// Throws DbError when the statement cannot be prepared.
    BatchStatement(const QSqlDatabase &db, const QString &sql);
    ~BatchStatement();
    BatchStatement(const BatchStatement &) = delete;
    BatchStatement &operator=(const BatchStatement &) = delete;

    /// Binds `values` in order and runs the statement; throws DbError.
    void run(const QVariantList &values);

    /// Runs the statement for `values` as part of a series whose rows need
    /// no answer one by one. On a server the row is sent without waiting:
    /// the rows go out together and their answers are read at flush() (and
    /// every `QueueLimit` rows), so a failed row throws there; elsewhere it
    /// is run(). One series at a time on a connection: nothing else runs on
    /// it until the series is flushed (another statement's rows are refused
    /// with an error). Throws DbError.
    void queue(const QVariantList &values);
    /// Waits for the answers of the queued rows; throws DbError for the
    /// first that failed (the rows after it in the series were not run).
    void flush();
    static constexpr int QueueLimit = 1000;

    /// What runAsStep() did.
    struct Step {
        enum Outcome {
            Done,   // the row was run; `changes` rows written
            Undone, // the row failed (`error`) and was undone alone
            Lost,   // the step could not be opened, released or undone
                    // (`error`): the transaction around it cannot go on
        };
        Outcome outcome = Done;
        int changes = 0;
        QString error;
        bool rowFailed = false; // the row's own failure (Undone, or Lost undoing it)
    };
    /// Whether runAsStep() is one exchange with the server (a server
    /// connection): elsewhere the caller opens its own step around run().
    bool stepsInOneExchange() const { return m_pg != nullptr; }
    /// On a server, runs `values` as a step of its own inside the open
    /// transaction, in one exchange: its savepoint, the row and the
    /// savepoint's release go out together; a failed row is undone alone.
    Step runAsStep(const QVariantList &values);
    /// On a server, runs each of `rows` as a step of its own inside the open
    /// transaction, as runAsStep() would one by one, in as few exchanges as
    /// it can: the rows go out together, many to a statement, inside one
    /// savepoint. When a statement of them fails, or keeps a row of its key
    /// without writing it, the block is undone; that statement's rows then
    /// run one step each and the rows around them go out again as blocks.
    /// One Step per row, in order; after a Lost step the rest are Lost.
    std::vector<Step> runAsSteps(const std::vector<QVariantList> &rows);

    /// Rows the last run inserted, updated or deleted.
    int changes() const;

    /// Whether this statement binds straight into SQLite.
    bool direct() const { return m_stmt != nullptr; }
    /// Whether this statement is prepared on a PostgreSQL server through
    /// its client library.
    bool preparedOnServer() const { return m_pg != nullptr; }

    /// Whether the connection's SQLite is the library this program calls:
    /// the source id the driver's engine reports (SELECT sqlite_source_id())
    /// equals the linked library's. A Qt built with its own copy of SQLite
    /// hands out handles of that copy, and calling another library on them
    /// would corrupt memory. Checked once per process, on the first SQLite
    /// connection asked.
    static bool sameSqliteLibrary(const QSqlDatabase &db);

    /// The connection's own SQLite handle when it may be called directly
    /// (`sameSqliteLibrary`); null otherwise.
    static sqlite3 *directHandle(const QSqlDatabase &db);

    /// Writes through QSqlQuery even where the direct path is safe (tests
    /// compare both paths).
    static void forceQueryPath(bool force);

    /// `sql` with its positional "?" marks numbered "$1", "$2"… as the
    /// server's prepared statements take them (marks inside quotes stay).
    static QByteArray numberedParameters(const QString &sql);

private:
    void bind(int index, const QVariant &value);
    void runOnServer(const QVariantList &values);
    struct ServerParameters;
    void enterPipeline();
    /// Sends one statement of the series; throws DbError.
    void send(const char *name, const ServerParameters &p, int rows);
    /// Sends the rows held for a statement of several rows.
    void sendHeld();
    /// The text of the plain insert for `rows` rows.
    QByteArray manyRows(int rows) const;
    /// Reads the answers of every row sent and leaves the connection as Qt's
    /// driver expects it; the first failure, or an empty text.
    QString drainQueue();
    /// Ends what was sent with a sync, hands each statement's answer to
    /// `answer` in order and leaves pipeline mode; false when the sync could
    /// not be sent.
    bool syncPipeline(const std::function<void(pg_result *, char)> &answer);
    /// Sends `sql` with no parameters in the open series; `tag` as in m_pgTags.
    bool sendPlain(const char *sql, char tag);
    /// Sends the statement for `n` rows whose values are `all`: a whole
    /// block through the statement kept for it (prepared on first use), a
    /// shorter one through a statement made for it just before.
    bool sendRows(const QVariantList &all, int n);
    /// runAsSteps() for rows [lo, hi); false once the transaction is lost.
    bool runStepBlock(const std::vector<QVariantList> &rows, int lo, int hi, std::vector<Step> &out);
    bool runOneStep(const std::vector<QVariantList> &rows, int at, std::vector<Step> &out);
    /// Runs `sql` (no parameters, no rows) and waits: the server's error,
    /// or an empty text.
    QString execPlain(const char *sql);
    /// Releases the savepoint of the last block written, if still open.
    bool releaseBlock(std::vector<Step> &out);
    /// Marks the rows from `from` (and those of a block not yet released)
    /// lost with `error`; false.
    bool loseSteps(std::vector<Step> &out, int from, const QString &error);
    int m_blockPending = -1; // first row of the block whose savepoint is open

    QSqlQuery m_query;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool serverConnectionAlive() const;

    QSqlDatabase m_connection;
    pg_conn *m_pg = nullptr;
    QByteArray m_pgName;
    int m_pgChanges = 0;
    int m_pgQueued = 0;     // rows sent and not yet answered
    bool m_pgPipeline = false;
    // A plain insert goes out several rows to a statement: the statement's
    // text for `n` rows is m_pgManyHead, n value lists, m_pgManyTail.
    QByteArray m_pgManyHead;
    QByteArray m_pgManyGroup;
    QByteArray m_pgManyTail;
    int m_pgParams = 0;
    int m_pgRowsPerStatement = 1;
    enum class Prepared { No, Sent, Yes };
    Prepared m_pgManyPrepared = Prepared::No;
    // What each statement sent in the series answers, in order: 'p' the
    // preparing of the block statement, 'u' of a one-off statement, 'r' rows,
    // 's' a savepoint or its release.
    std::vector<char> m_pgTags;
    std::vector<QVariantList> m_pgHeld; // rows waiting for a whole statement
    // A plain insert of values alone goes out as the server's bulk load
    // (COPY … FROM STDIN): the series' rows are kept as its text and sent
    // at flush() (or every CopyBytes), with no statement to parse.
    bool m_pgCopy = false;
    QByteArray m_pgNumbered;         // the statement's text for the server
    bool m_pgSinglePrepared = false; // the one-row statement made on the server
    /// Makes the one-row statement on the server once; throws DbError.
    void prepareOnServer();
    QByteArray m_pgCopySql;
    QByteArray m_pgCopyData;
    int m_pgCopyRows = 0;
    std::vector<unsigned> m_pgParamTypes; // asked for when a row holds bytes
    static constexpr qsizetype CopyBytes = 8 << 20;
    void appendCopyRow(const QVariantList &values);
    /// Sends the rows kept for the bulk load; throws DbError.
    void copyOut();
    /// Whether another statement holds a series open on this connection.
    bool seriesOpenElsewhere() const;
    void claimSeries(bool open);
};

} // namespace vesk
