#include "OrderFileReader.h"

#include "RecordFormat.h"
#include "UDMArq.h"
#include "common/CodePage.h"
#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/OrderNumber.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "model/OrderRows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace vesk::leiautex {

namespace {

const QString kCodCli = QStringLiteral("CTR_CODCLI");
const QString kCliCodExt = QStringLiteral("RPD_CLI_CODEXT");
const QString kCgcCli = QStringLiteral("CTR_CGCCLI");
const QString kCodRef = QStringLiteral("CTR_CODREF");

bool isClientColumn(const QString &c)
{
    return c == kCodCli || c == kCliCodExt || c == kCgcCli || c == kCodRef;
}

// Codes and quantities appear as integers when they are integers.
QString asShown(const QString &text)
{
    const auto n = RecordFormat::strictInteger(text.trimmed());
    return n ? QString::number(*n) : text.trimmed();
}

// Parameters of the order statement that a header pair may supply. The
// order number and the store number are this installation's own and never
// come from a file.
const QStringList kPairParameters{
    QStringLiteral("RPD_TIPPED"), QStringLiteral("CTR_CGCCLI"), QStringLiteral("CPG_IDENTI"),
    QStringLiteral("CPG_CODEXT"), QStringLiteral("UNI_IDENTI"), QStringLiteral("UNI_CODEXT"),
    QStringLiteral("RPD_EXTERN"), QStringLiteral("RPD_OBSNOT"), QStringLiteral("RPD_GENER1"),
    QStringLiteral("RPD_GENER2"), QStringLiteral("RPD_GENER3"), QStringLiteral("RPD_GENER4"),
};

// The order row of a file's order: the header the file and the control
// table give, the rest left to the table's defaults. A store or payment term
// the control table leaves empty stays empty (NULL), as does an empty text.
RowWriter<Order> orderWriter(const QSqlDatabase &db)
{
    std::vector<Order::Column> cols = OrderRows::only(Order::columns(), {
        QStringLiteral("PED_PEDPAL"), QStringLiteral("PED_TIPPED"), QStringLiteral("PED_CNPJ"),
        QStringLiteral("PED_CLI_IDENTI"), QStringLiteral("PED_CPG_IDENTI"), QStringLiteral("PED_CPG_CODEXT"),
        QStringLiteral("PED_UNI_IDENTI"), QStringLiteral("PED_UNI_CODEXT"), QStringLiteral("PED_EXTERN"),
        QStringLiteral("PED_OBSNOT"), QStringLiteral("PED_GENER1"), QStringLiteral("PED_GENER2"),
        QStringLiteral("PED_GENER3"), QStringLiteral("PED_GENER4"), QStringLiteral("PED_USUALT"),
        QStringLiteral("PED_DATINI"), QStringLiteral("PED_DATIMP"), QStringLiteral("PED_DATALT"),
        QStringLiteral("PED_MODDIG"), QStringLiteral("PED_ORIGEM"), QStringLiteral("PED_PEDIMP"),
        QStringLiteral("PED_STATUS"), QStringLiteral("PED_SITDES")});
    for (Order::Column &c : cols)
        if (qstrcmp(c.name, "PED_CLI_IDENTI") == 0 || qstrcmp(c.name, "PED_CPG_IDENTI") == 0
            || qstrcmp(c.name, "PED_UNI_IDENTI") == 0)
            c.optionalLink = true;
    return OrderRows::orders(db, OnKey::Fail, std::move(cols));
}

} // namespace

OrderFileReader::OrderFileReader(TDMArq &arq, TdmClient &client) : m_arq(arq), m_client(client) {}

OrderFileReader::~OrderFileReader() = default;

void OrderFileReader::startRun()
{
    m_invalidClient = false;
    m_structured = false;
}

void OrderFileReader::stopFile()
{
    m_stopped = true;
}

OrderFileReader::Result OrderFileReader::readOrderFile(const QString &path)
{
    ActivityLog &log = m_arq.log();
    m_client.forget();
    m_orderNumber.clear();
    m_clientCode.clear();
    m_external.clear();
    m_paramExternal = m_paramNote = QVariant();
    m_headerId.clear();
    m_headerIdColumn = m_headerIdWidth = 0;
    m_ordersRead = m_ordersRecorded = m_itemsRead = m_itemsRecorded = 0;
    m_newOrder = true;
    m_noInconsistencyYet = true;
    m_stopped = m_anyItemRecorded = m_accountWritten = m_moveFailed = false;
    log.notice(QStringLiteral("Abrindo arquivo texto de pedidos:"));
    log.notice(path);
    log.blank();

    const LoadedLayout &lay = m_arq.layout;
    if (!lay.loaded) {
        m_arq.ui().error(QStringLiteral("Parametros (tpd_laypar) do layout não existe !"));
        return Aborted;
    }
    if (lay.fields.isEmpty()) {
        log.detail(QStringLiteral("Não existe layout cadastrado, favor verificar !"));
        log.detail(QString(47, u' '));
        return Aborted;
    }
    // The item statement lives for one file: none is left open on the
    // connection between files.
    // Items held back for the server are settled before each log line, so
    // that the log keeps the file's order.
    struct DropItemWriter {
        OrderFileReader &reader;
        ~DropItemWriter()
        {
            reader.m_arq.log().beforeLine = nullptr;
            reader.m_heldItems.clear();
            reader.m_itemWriter.reset();
            reader.m_client.forget();
        }
    } dropItemWriter{*this};
    m_itemWriter.reset();
    m_heldItems.clear();
    m_orderProducts.clear();
    log.beforeLine = [this] { settleItems(); };
    m_ordersCreated.clear();
    m_boughtAt.clear();
    m_recordedPath.clear();

    // A line longer than any layout could mean (a binary file, a file
    // without line ends) is reported and skipped, never held whole.
    QFile file(path);
    const auto readLine = [&](QString &out) {
        QByteArray bytes = file.readLine(kMaxLineBytes + 2);
        if (bytes.size() > kMaxLineBytes && !bytes.endsWith('\n')) {
            while (!file.atEnd() && !file.readLine(kMaxLineBytes + 2).endsWith('\n')) {
            }
            log.error(QStringLiteral("Linha longa demais (mais de %1 bytes) ignorada.").arg(kMaxLineBytes),
                      ActivityLog::Both);
            out.clear();
            return;
        }
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        out = CodePage::decode(bytes, m_arq.codePage);
    };

    // One file, one transaction: a file that stops leaves no order behind,
    // and the file is moved only once its orders are committed. The lock
    // comes before the file is even opened: a second station (or the batch
    // command) waiting here finds the file bought once the first commits.
    Result result = NothingRecorded;
    {
        std::optional<Sql::Transaction> tx;
        try {
            tx.emplace(m_arq.db());
        } catch (const DbError &e) {
            if (Sql::isBusy(e))
                log.error(QStringLiteral("O banco de dados está ocupado por outra estação (tempo de espera esgotado). "
                                         "O arquivo não foi comprado; tente de novo."),
                          ActivityLog::Both);
            else
                log.error(QStringLiteral("PegaText. Erro ao ler arquivo texto."));
            log.detail(e.message());
            return Stopped;
        }
        if (!file.open(QIODevice::ReadOnly))
            return Aborted;
        try {
            if (alreadyBought(path, file)) {
                log.error(QStringLiteral("Arquivo já comprado em ") + DbDateTime::fromText(m_boughtAt).toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                              + QStringLiteral(": ") + QFileInfo(path).fileName() + QStringLiteral(". Nada foi gravado."),
                          ActivityLog::Both);
                return AlreadyBought;
            }
        } catch (const VeskError &e) {
            log.error(QStringLiteral("PegaText. Erro ao ler arquivo texto."));
            log.detail(e.message());
            return Stopped;
        }

        int pos = 0;
        QString firstLine;
        if (lay.fields[0].role == Role::FileHeader) {
            if (!file.atEnd())
                readLine(firstLine);
            if (!readFileHeader(firstLine))
                return Aborted;
        }
        while (pos < lay.fields.size() && lay.fields[pos].role == Role::FileHeader)
            ++pos;
        if (pos < lay.fields.size() && lay.fields[pos].role == Role::FileName) {
            m_structured = true;
            if (!readFileName(QFileInfo(path).fileName(), pos))
                return Aborted;
        }
        if (pos < lay.fields.size()) {
            m_record = lay.fields[pos].record;
            m_role = lay.fields[pos].role;
            if (m_role == Role::DocumentHeader)
                m_structured = true;
        }

        // Only a record that names its store can open an order for another
        // store; with the store named once for the whole file (file header
        // or file name), an unknown store leaves nothing of the file to buy.
        bool recordsNameStores = false;
        for (const LayoutField &f : lay.fields)
            recordsNameStores = recordsNameStores || (f.role > Role::FileName && isClientColumn(f.column));
        QString line;
        while (!file.atEnd() && !m_stopped) {
            if (file.error() != QFile::NoError) {
                log.error(QStringLiteral("PegaText. Erro ao ler arquivo texto."));
                stopFile();
                break;
            }
            readLine(line);
            if (m_clientCode == QLatin1String("-1")) {
                const bool sameKind = m_headerId.isEmpty()
                    || RecordFormat::cutField(line, m_headerIdColumn, m_headerIdWidth) == m_headerId;
                const bool otherStore = m_lastClientWidth > 0
                    && RecordFormat::cutField(line, m_lastClientColumn, m_lastClientWidth).trimmed() != m_lastClient;
                if (!recordsNameStores || !sameKind || !otherStore)
                    continue;
                m_clientCode.clear();
            }
            if (line.trimmed().isEmpty())
                continue;
            if (line == QLatin1String("#")) {
                processSeparator();
                continue;
            }
            processLine(line);
        }
        settleItems();
        if (!m_stopped && !dropEmptyOrders())
            stopFile();
        finishFile();
        if (!m_stopped && m_anyItemRecorded && !recordIdentity(path))
            stopFile();
        if (m_stopped) {
            result = Stopped;
            log.error(QStringLiteral("Nenhum pedido deste arquivo foi gravado."));
        } else {
            try {
                tx->commit();
                result = m_anyItemRecorded ? Recorded : NothingRecorded;
            } catch (const VeskError &e) {
                log.error(QStringLiteral("Erro ao gravar os pedidos do arquivo: ") + e.message(), ActivityLog::Both);
                m_recordedPath.clear();
                result = Stopped;
            }
        }
    }
    file.close();
    for (const QString &message : std::as_const(m_afterFile))
        m_arq.ui().error(message);
    m_afterFile.clear();
    if (result == Recorded) {
        if (afterCommit)
            afterCommit(path);
        m_moveFailed = !moveToBackup(path);
    }
    return result;
}

bool OrderFileReader::readFileHeader(const QString &firstLine)
{
    const LoadedLayout &lay = m_arq.layout;
    for (int i = 0; i < lay.fields.size() && lay.fields[i].role == Role::FileHeader; ++i) {
        const LayoutField &f = lay.fields[i];
        if (f.hasFixed() || !f.hasColumn())
            continue;
        const QString text = RecordFormat::cutField(firstLine, f);
        if (!isClientColumn(f.column)) {
            m_headerPairs << qMakePair(f.column, text);
            continue;
        }
        takeClient(f, text, false);
        if (m_clientCode == QLatin1String("-1"))
            break;
        m_headerPairs << qMakePair(f.column == kCodRef ? kCodCli : f.column, m_clientCode);
    }
    return true;
}

bool OrderFileReader::readFileName(const QString &fileName, int &pos)
{
    const LoadedLayout &lay = m_arq.layout;
    for (; pos < lay.fields.size() && lay.fields[pos].role == Role::FileName; ++pos) {
        const LayoutField &f = lay.fields[pos];
        if (f.hasFixed() || !f.hasColumn())
            continue;
        const QString text = RecordFormat::cutField(fileName, f);
        if (isClientColumn(f.column))
            takeClient(f, text, false);
        else
            m_headerPairs << qMakePair(f.column, text);
    }
    return true;
}

int OrderFileReader::findIdentifier(int column, const QString &text) const
{
    const auto &fields = m_arq.layout.fields;
    for (int j = 0; j < fields.size(); ++j)
        if (fields[j].firstColumn == column && fields[j].hasFixed() && fields[j].fixed == text)
            return j;
    return -1;
}

void OrderFileReader::processSeparator()
{
    settleItems();
    const auto &fields = m_arq.layout.fields;
    int next = -1;
    for (int j = 0; j < fields.size(); ++j)
        if (fields[j].record > m_record) {
            next = j;
            break;
        }
    if (next < 0)
        for (int j = 0; j < fields.size(); ++j)
            if (fields[j].role == Role::DocumentHeader) {
                next = j;
                break;
            }
    if (next >= 0) {
        m_record = fields[next].record;
        m_role = fields[next].role;
    }
    if (m_itemsRecorded > 0) {
        writeAccount();
        m_accountWritten = true;
    }
}

// What one line has yielded so far.
struct OrderFileReader::LineState {
    QString status;          // "-1" item not recordable, "-2" store unresolved
    QString quantity;
    QString productCode;
    QString lookup = QStringLiteral("0");
    TdmClient::Product product;
    int next = 0;            // the layout field reached
};

void OrderFileReader::processLine(const QString &line)
{
    LineState st;
    m_lineItemCounted = false;
    if (!readFields(line, st))
        return;
    const auto &fields = m_arq.layout.fields;
    const int lineRole = m_role;
    // A store whose reference could not be resolved opens no order; the
    // lines up to the next store are skipped.
    if (st.status == QLatin1String("-2"))
        return;
    if (st.status != QLatin1String("-1")) {
        if ((m_orderNumber.isEmpty() || m_newOrder) && !createOrder())
            return;
        if (st.next < fields.size()) {
            m_record = fields[st.next].record;
            m_role = fields[st.next].role;
        }
        if (lineRole == Role::Item && st.product.id > 0)
            insertItem(st.product, st.quantity);
    }
    if (st.status == QLatin1String("-1") && st.lookup != QLatin1String("0"))
        reportProduct(st.lookup, st.productCode, st.quantity);
    // A product found with a quantity that cannot be ordered: left out of
    // the order, so it is shown rather than dropped in silence.
    else if (st.status == QLatin1String("-1") && lineRole == Role::Item && st.product.id > 0)
        reportProduct(QStringLiteral("-5"), st.productCode, st.quantity);
}

bool OrderFileReader::readFields(const QString &line, LineState &st)
{
    const auto &fields = m_arq.layout.fields;
    int i = 0;
    while (i < fields.size() && fields[i].record < m_record)
        ++i;
    while (i < fields.size() && fields[i].role == m_role) {
        const LayoutField &f = fields[i];
        if (f.record != m_record) {
            m_record = f.record;
            break;
        }
        if (f.isIdentifier()) {
            const int j = identifyRecord(line, f);
            if (j < 0)
                return false; // a line of no record of the layout
            i = j + 1;
            continue;
        }
        ++i;
        if (f.hasColumn() && !readField(line, f, st))
            break;
    }
    st.next = i;
    return true;
}

int OrderFileReader::identifyRecord(const QString &line, const LayoutField &f)
{
    // The last store outlives the file but the header identifier does not:
    // a later file of the run needs it again, or the lines after an
    // unknown store would each pass for the header of another store.
    if (m_lastClient.isEmpty() || m_headerId.isEmpty()) {
        m_headerId = f.fixed;
        m_headerIdColumn = f.firstColumn;
        m_headerIdWidth = f.width();
    }
    const QString text = RecordFormat::cutField(line, f);
    const auto &fields = m_arq.layout.fields;
    const int self = int(&f - fields.constData());
    if (text == f.fixed)
        return self;
    const int j = findIdentifier(f.firstColumn, text);
    if (j < 0)
        return -1;
    const LayoutField &g = fields[j];
    if (g.role < m_role) {
        // An order header after items: the order is complete.
        writeAccount();
        m_orderNumber.clear();
        m_newOrder = true;
    }
    m_role = g.role;
    m_record = g.record;
    return j;
}

// False when the rest of the line is not to be read.
bool OrderFileReader::readField(const QString &line, const LayoutField &f, LineState &st)
{
    const QString text = RecordFormat::cutField(line, f);
    const QString &col = f.column;
    if (col == QLatin1String("RIT_QTDPED")) {
        // Nothing is ordered by zero or fewer units: such a line is no item.
        const auto n = RecordFormat::strictInteger(text);
        if (n && *n > 0) {
            st.quantity = QString::number(*n);
        } else {
            st.status = QStringLiteral("-1");
            st.quantity = text;
        }
    } else if (col == QLatin1String("RPD_EXTERN")) {
        m_paramExternal = text;
        m_external = text;
    } else if (col == QLatin1String("RPD_OBSNOT")) {
        m_paramNote = text;
    } else if (col == QLatin1String("RIT_PRO_CODEXT") || col == QLatin1String("RIT_PRO_CODBAR")) {
        ++m_itemsRead;
        m_lineItemCounted = true;
        st.productCode = text;
        st.lookup = col == QLatin1String("RIT_PRO_CODEXT") ? lookupByCode(line, text, st.product)
                                                          : m_client.findByBarCode(text, st.product);
        if (st.lookup != QLatin1String("0"))
            st.status = QStringLiteral("-1");
    } else if (isClientColumn(col) && st.status.isEmpty()) {
        takeClient(f, text, true);
        if (m_clientCode == QLatin1String("-1")) {
            st.status = QStringLiteral("-2");
            return false;
        }
    }
    return true;
}

void OrderFileReader::takeClient(const LayoutField &f, const QString &text, bool inRecord)
{
    const QString raw = text.trimmed();
    const QString code = f.column == kCodRef ? translateReference(raw) : raw;
    if (raw != m_lastClient) {
        if (inRecord && !m_structured && !m_lastClient.isEmpty())
            storeChanged();
        m_newOrder = true;
    }
    m_lastClient = raw;
    m_lastClientColumn = f.firstColumn;
    m_lastClientWidth = f.width();
    m_clientCode = code;
}

void OrderFileReader::storeChanged()
{
    m_newOrder = true;
    if (!m_orderNumber.isEmpty())
        writeAccount(m_lineItemCounted);
}

QString OrderFileReader::translateReference(const QString &code)
{
    ActivityLog &log = m_arq.log();
    try {
        QSqlQuery q = Sql::exec(m_arq.db(), QStringLiteral(
            "SELECT CTR_CODCLI, CTR_UNI_IDENTI FROM TPD_CONTRO WHERE CTR_CODREF = ?"), {code});
        if (q.next() && !q.value(1).isNull() && q.value(1).toLongLong() > 0)
            return q.value(0).toString().trimmed();
    } catch (const VeskError &e) {
        log.error(QStringLiteral("ProcCodiRefe. Erro ao pesquisar arquivo de controle."), ActivityLog::Both);
        log.error(QStringLiteral("Código do cliente: ") + code, ActivityLog::Both);
        log.error(QStringLiteral("Descr. do erro...: ") + e.message(), ActivityLog::Both);
        return QStringLiteral("-1");
    }
    writeAccount();
    log.blank();
    log.notice(QStringLiteral("Cliente não cadastrado no arquivo de controle ou código da empresa esta zerado."));
    log.notice(QStringLiteral("Código do cliente: ") + code);
    log.blank();
    return QStringLiteral("-1");
}

bool OrderFileReader::hasClientColumns(int &column, int &width) const
{
    const auto &fields = m_arq.layout.fields;
    for (int j = fields.size() - 1; j >= 0; --j)
        if (fields[j].column == kCodCli || fields[j].column == kCliCodExt) {
            column = fields[j].firstColumn;
            width = fields[j].width();
            return true;
        }
    return false;
}

QString OrderFileReader::lookupByCode(const QString &line, const QString &code, TdmClient::Product &out)
{
    if (!m_structured) {
        // A flat file names the store on every line: a new store closes the
        // order before this line's item is looked up.
        int col = m_lastClientColumn;
        int width = m_lastClientWidth;
        if (width > 0 || hasClientColumns(col, width)) {
            const QString now = RecordFormat::cutField(line, col, width).trimmed();
            if (now != m_lastClient && !m_lastClient.isEmpty()) {
                storeChanged();
                m_lastClient = now;
                m_lastClientColumn = col;
                m_lastClientWidth = width;
            }
        }
    }
    return m_client.findByCode(code, out);
}

bool OrderFileReader::createOrder()
{
    ActivityLog &log = m_arq.log();
    QSqlDatabase &db = m_arq.db();
    // The last order's items are written before the next order starts.
    settleItems();
    if (m_stopped)
        return false;
    m_orderProducts.clear();
    ++m_ordersRead;

    QString representative;
    try {
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT SIS_TIPUSU, SIS_CODRV FROM TPD_SISTEM"));
        if (q.next() && q.value(0).toString().trimmed() != QLatin1String("1"))
            representative = q.value(1).toString();
    } catch (const VeskError &) {
        log.error(QStringLiteral("TipoUsua. Erro ao procurar tipo de usuário na tabela de sistema."));
        stopFile();
        return false;
    }

    QString code = m_clientCode.trimmed();
    if (code.isEmpty() && !m_arq.layout.defaultClient.isNull())
        code = m_arq.layout.defaultClient.toString().trimmed();
    if (m_invalidClient)
        return false;

    QVariantList control;
    try {
        QString sql = QStringLiteral(
            "SELECT CTR.CTR_CODCLI, CTR.CTR_CGCCLI, CTR.CTR_CLI_IDENTI, CTR.CTR_CPG_IDENTI, "
            "       CTR.CTR_UNI_IDENTI, CTR.CTR_PED_TIPPED, UNI.UNI_CODEXT, CPG.CPG_CODEXT "
            "FROM TPD_CONTRO CTR "
            "LEFT JOIN TPD_UNIDAD UNI ON CTR.CTR_UNI_IDENTI = UNI.UNI_IDENTI "
            "LEFT JOIN TPD_CONPGT CPG ON CTR.CTR_CPG_IDENTI = CPG.CPG_IDENTI ");
        QVariantList values;
        if (!code.isEmpty()) {
            sql += QStringLiteral("WHERE CTR.CTR_CGCCLI = ? OR CTR.CTR_CODCLI = ? ");
            values << code << code;
            const auto n = RecordFormat::strictInteger(code);
            if (n && *n > 0) {
                // "0042" in the control table is store 42 in the file.
                sql += QStringLiteral("OR LTRIM(TRIM(CTR.CTR_CODCLI), '0') = ? ");
                values << QString::number(*n);
            }
        }
        // Without a store, or with several rows matching, the first row by
        // the table's key is taken, the same on every station and every run.
        sql += QStringLiteral("ORDER BY CTR.CTR_CODCLI, CTR.CTR_CLI_IDENTI, CTR.CTR_UNI_IDENTI");
        QSqlQuery q = Sql::exec(db, sql, values);
        if (q.next())
            for (int c = 0; c < 8; ++c)
                control << q.value(c);
    } catch (const VeskError &e) {
        log.error(QStringLiteral("Geracabe. Erro ao pesquisar arquivo de controle."));
        log.error(QStringLiteral("Código do cliente: ") + code);
        log.error(QStringLiteral("Descr. do erro...: ") + e.message());
        stopFile();
        return false;
    }
    if (control.isEmpty() || control[4].isNull() || control[4].toLongLong() <= 0) {
        log.notice(QStringLiteral("Código do cliente inválido: ") + code);
        log.blank();
        m_invalidClient = true;
        return false;
    }
    m_clientCode = control[0].toString().trimmed();

    try {
        m_orderNumber = OrderNumber::next(db);
    } catch (const VeskError &) {
        log.blank();
        log.error(QStringLiteral("Geracabe. Erro ao gerar número do pedido."));
        log.error(QStringLiteral("Formato: %11.11d"));
        log.error(representative.isEmpty() ? QStringLiteral("Cliente: ") + code : QStringLiteral("Repres.: ") + representative);
        m_orderNumber.clear();
        stopFile();
        return false;
    }

    QList<QPair<QString, QVariant>> params{
        {QStringLiteral("RPD_PEDPAL"), m_orderNumber},
        {QStringLiteral("RPD_TIPPED"), control[5]},
        {QStringLiteral("CTR_CGCCLI"), control[1]},
        {QStringLiteral("CTR_CODCLI"), control[2]},
        {QStringLiteral("CPG_IDENTI"), control[3]},
        {QStringLiteral("CPG_CODEXT"), control[7]},
        {QStringLiteral("UNI_IDENTI"), control[4]},
        {QStringLiteral("UNI_CODEXT"), control[6]},
        {QStringLiteral("RPD_EXTERN"), m_paramExternal},
        {QStringLiteral("RPD_OBSNOT"), m_paramNote},
        {QStringLiteral("RPD_GENER1"), QVariant()},
        {QStringLiteral("RPD_GENER2"), QVariant()},
        {QStringLiteral("RPD_GENER3"), QVariant()},
        {QStringLiteral("RPD_GENER4"), QVariant()},
        {QStringLiteral("PED_CODUSU"), m_arq.userId},
    };
    for (const auto &pair : std::as_const(m_headerPairs)) {
        if (!kPairParameters.contains(pair.first))
            continue;
        for (auto &p : params)
            if (p.first == pair.first)
                p.second = pair.second;
    }
    const auto param = [&params](const char *name) {
        for (const auto &p : params)
            if (p.first == QLatin1String(name))
                return p.second;
        return QVariant();
    };
    const QString now = DbDateTime::nowText();
    m_orderTime = now;
    Order order;
    order.PED_PEDPAL = m_orderNumber;
    order.PED_TIPPED = param("RPD_TIPPED").toString();
    order.PED_CNPJ = param("CTR_CGCCLI").toString();
    order.PED_CLI_IDENTI = param("CTR_CODCLI").toInt();
    order.PED_CPG_IDENTI = param("CPG_IDENTI").toInt();
    order.PED_CPG_CODEXT = param("CPG_CODEXT").toString();
    order.PED_UNI_IDENTI = param("UNI_IDENTI").toInt();
    order.PED_UNI_CODEXT = param("UNI_CODEXT").toString();
    order.PED_EXTERN = param("RPD_EXTERN").toString();
    order.PED_OBSNOT = param("RPD_OBSNOT").toString();
    order.PED_GENER1 = param("RPD_GENER1").toString();
    order.PED_GENER2 = param("RPD_GENER2").toString();
    order.PED_GENER3 = param("RPD_GENER3").toString();
    order.PED_GENER4 = param("RPD_GENER4").toString();
    order.PED_USUALT = param("PED_CODUSU").toInt();
    order.PED_DATINI = order.PED_DATIMP = order.PED_DATALT = now;
    order.PED_MODDIG = QStringLiteral("2");
    order.PED_ORIGEM = QStringLiteral("B2B");
    order.PED_PEDIMP = QStringLiteral("S");
    order.PED_STATUS = QStringLiteral("1");
    order.PED_SITDES = QStringLiteral("AG. RECEBIMENTO");
    try {
        orderWriter(db).writeOnce(order);
    } catch (const VeskError &e) {
        const QString head = QStringLiteral("Erro ao gravar tabela CMDPEDIDO.\r\nDescr.:") + e.message();
        // Shown once the file's transaction is over, never while it holds
        // the lock: a message box runs the event loop.
        m_afterFile << head;
        QStringList shown;
        for (const auto &p : params)
            shown << p.first + QStringLiteral(" = ") + p.second.toString();
        log.error(head + QStringLiteral("\r\nValor dos parametros:\r\n") + shown.join(QStringLiteral("; "))
                  + QStringLiteral("\r\n") + e.message() + u'.');
        log.error(QStringLiteral("Geracabe. Erro ao gravar cabeçalho do pedido."));
        m_orderNumber.clear();
        stopFile();
        return false;
    }
    ++m_ordersRecorded;
    m_ordersCreated << m_orderNumber;
    m_newOrder = false;
    m_accountWritten = false;
    m_paramExternal = m_paramNote = QVariant();
    return true;
}

void OrderFileReader::insertItem(const TdmClient::Product &product, const QString &quantity)
{
    if (!m_itemWriter) {
        // A product occurs once per order: the second line of it is
        // reported, the first one stays.
        m_itemWriter = std::make_unique<RowWriter<OrderItem>>(OrderRows::items(
            m_arq.db(), OnKey::Keep,
            OrderRows::only(OrderItem::columns(),
                            {QStringLiteral("ITP_PED_PEDPAL"), QStringLiteral("ITP_PRO_IDENTI"),
                             QStringLiteral("ITP_PRO_CODEXT"), QStringLiteral("ITP_PRO_DESCRI"),
                             QStringLiteral("ITP_QTDPED"), QStringLiteral("ITP_STATUS"),
                             QStringLiteral("ITP_USUALT"), QStringLiteral("ITP_DATALT")})));
    }
    OrderItem item;
    item.ITP_PED_PEDPAL = m_orderNumber;
    item.ITP_PRO_IDENTI = int(product.id);
    item.ITP_PRO_CODEXT = product.code;
    item.ITP_PRO_DESCRI = product.description;
    item.ITP_QTDPED = double(quantity.toLongLong());
    item.ITP_STATUS = QStringLiteral("1");
    item.ITP_USUALT = m_arq.userId;
    item.ITP_DATALT = m_orderTime;
    // Each item is a step of its own inside the file's transaction: a
    // failed item is undone alone and the file goes on, as long as the
    // file's transaction survives it. On a server the order's items wait
    // and go out together, each still a step of its own; a product seen
    // before in the order goes out alone once those before it are written,
    // so that whether the order already holds it is known.
    if (m_itemWriter->stepsInOneExchange()) {
        if (!m_orderProducts.contains(item.ITP_PRO_IDENTI)) {
            m_orderProducts.insert(item.ITP_PRO_IDENTI);
            m_heldItems.push_back({item, quantity});
            if (m_heldItems.size() >= kHeldItems)
                settleItems();
            return;
        }
        settleItems();
        if (m_stopped)
            return;
        recordItemStep(item, quantity, m_itemWriter->writeAsStep(item));
        return;
    }
    BatchStatement::Step step;
    std::optional<Sql::Transaction> tx;
    try {
        tx.emplace(m_arq.db());
    } catch (const DbError &e) {
        step.outcome = BatchStatement::Step::Lost;
        step.error = e.detail().isEmpty() ? e.message() : e.detail();
        recordItemStep(item, quantity, step);
        return;
    }
    try {
        step.changes = m_itemWriter->write(item) ? 1 : 0;
    } catch (const DbError &e) {
        step.rowFailed = true;
        step.error = e.message();
        // The database may have undone the file's whole transaction (a
        // full disk, for one): the file cannot go on, or the rest of it
        // would be written outside its transaction.
        try {
            tx->rollback();
            step.outcome = BatchStatement::Step::Undone;
        } catch (const DbError &) {
            step.outcome = BatchStatement::Step::Lost;
        }
        recordItemStep(item, quantity, step);
        return;
    }
    try {
        tx->commit();
    } catch (const DbError &e) {
        step.outcome = BatchStatement::Step::Lost;
        step.error = e.detail().isEmpty() ? e.message() : e.detail();
    }
    recordItemStep(item, quantity, step);
}

void OrderFileReader::recordItemStep(const OrderItem &item, const QString &quantity, const BatchStatement::Step &step)
{
    ActivityLog &log = m_arq.log();
    const QString product = QString::number(item.ITP_PRO_IDENTI);
    if (step.outcome != BatchStatement::Step::Done) {
        log.error(QStringLiteral("GeraItem. Erro ao gravar item do pedido."));
        if (step.rowFailed) {
            log.detail(QStringLiteral("Pedido....: ") + item.ITP_PED_PEDPAL, ActivityLog::Both);
            log.detail(QStringLiteral("Produto...: ") + product, ActivityLog::Both);
        }
        log.detail(QStringLiteral("Descr.erro: ") + step.error, ActivityLog::Both);
        if (step.outcome == BatchStatement::Step::Lost)
            stopFile();
        return;
    }
    if (step.changes == 0) {
        log.error(QStringLiteral("Produto ") + product + QStringLiteral(" com qtde ") + quantity
                      + QStringLiteral(" já cadastrado no pedido: ") + item.ITP_PED_PEDPAL,
                  ActivityLog::Both);
        return;
    }
    ++m_itemsRecorded;
    m_anyItemRecorded = true;
    m_accountWritten = false;
}

void OrderFileReader::settleItems()
{
    if (m_heldItems.empty())
        return;
    // Taken out first: the account of each item is a log line, and every
    // log line settles what is held.
    const std::vector<HeldItem> held = std::move(m_heldItems);
    m_heldItems.clear();
    std::vector<OrderItem> rows;
    rows.reserve(held.size());
    for (const HeldItem &h : held)
        rows.push_back(h.item);
    const std::vector<BatchStatement::Step> steps = m_itemWriter->writeAsSteps(rows);
    for (std::size_t i = 0; i < held.size() && !m_stopped; ++i)
        recordItemStep(held[i].item, held[i].quantity, steps[i]);
}

void OrderFileReader::reportProduct(const QString &failure, const QString &code, const QString &quantity)
{
    ActivityLog &log = m_arq.log();
    if (m_noInconsistencyYet) {
        const QString ext = m_external.trimmed();
        log.error(QStringLiteral("Inconsistência de produtos no pedido: ") + (ext.isEmpty() ? m_orderNumber : asShown(ext)),
                  ActivityLog::Report);
        m_noInconsistencyYet = false;
    }
    const QString c = asShown(code);
    const QString qty = quantity.trimmed().isEmpty() ? QString() : QStringLiteral(" Qtde: ") + asShown(quantity);
    if (failure == QLatin1String("-1"))
        log.detail(QStringLiteral("Código de produto em branco."));
    else if (failure == QLatin1String("-2"))
        log.error(QStringLiteral("Código de produto inválido: ") + c + qty, ActivityLog::Both);
    else if (failure == QLatin1String("-3"))
        log.detail(QStringLiteral("Produto não disponível. ") + c + qty, ActivityLog::Both);
    else if (failure == QLatin1String("-4"))
        log.error(QStringLiteral("Erro ao executar pesquisa na qryProSeg. Produto: ") + c);
    else if (failure == QLatin1String("-5"))
        log.error(QStringLiteral("Quantidade inválida. ") + c + QStringLiteral(" Qtde: ") + quantity, ActivityLog::Both);
    else if (failure == QLatin1String("-101"))
        log.detail(QStringLiteral("Código de barra do produto em branco."));
    else if (failure == QLatin1String("-102"))
        log.detail(QStringLiteral("Codigo de barras não encontrado: ") + c
                       + (quantity.trimmed().isEmpty() ? QString() : QStringLiteral(" Quantidade ") + asShown(quantity)),
                   ActivityLog::Both);
    else if (failure == QLatin1String("-103"))
        log.error(QStringLiteral("Erro ao procurar codigo de barras do produto: ") + c, ActivityLog::Both);
}

void OrderFileReader::writeAccount(bool lineBelongsToNext)
{
    settleItems();
    ActivityLog &log = m_arq.log();
    const bool carry = !m_structured && lineBelongsToNext;
    const int shown = m_itemsRead - (carry ? 1 : 0);
    if (m_ordersRead > 0 && (m_structured || (!m_noInconsistencyYet && m_itemsRecorded > 0))) {
        if (!m_orderNumber.isEmpty())
            log.detail(QStringLiteral("Pedido ") + m_orderNumber + QStringLiteral(" gravado no VESK."));
        else
            log.error(QStringLiteral("Pedido não gravado no VESK."));
        log.detail(QStringLiteral("Itens lidos ") + QString::number(shown) + QStringLiteral(", itens gravados ")
                   + QString::number(m_itemsRecorded) + u'.');
        log.blank();
    }
    m_itemsRead = carry ? 1 : 0;
    m_itemsRecorded = 0;
    m_noInconsistencyYet = true;
}

void OrderFileReader::finishFile()
{
    ActivityLog &log = m_arq.log();
    if (m_clientCode != QLatin1String("-1") && !m_accountWritten && !m_stopped)
        writeAccount();
    log.notice(QStringLiteral("Pedidos lidos ") + QString::number(m_ordersRead) + QStringLiteral(", pedidos gravados ")
               + QString::number(m_ordersRecorded) + u'.');
    log.error(QString(54, u'_'));
    log.blank();
    log.blank();
    if (m_ordersRecorded > 1 && !m_stopped)
        log.notice(QStringLiteral("Existem ") + QString::number(m_ordersRecorded)
                   + QStringLiteral(" pedidos criados que precisam ser fechados."));
}

bool OrderFileReader::moveToBackup(const QString &path)
{
    ActivityLog &log = m_arq.log();
    const QFileInfo info(path);
    const QString folder = backupFolder.trimmed().isEmpty()
        ? info.absoluteDir().filePath(FolderSettings::backupName())
        : backupFolder;
    if (!QDir().mkpath(folder)) {
        log.error(QStringLiteral("Não consegui criar pasta: ") + folder, ActivityLog::Both);
        return false;
    }
    // A file of the same name bought before stays: this one takes the
    // first free name "NOME_2.EXT", "NOME_3.EXT"...
    const QDir dir(folder);
    QString target = dir.filePath(info.fileName());
    for (int n = 2; QFileInfo::exists(target); ++n) {
        const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        target = dir.filePath(info.completeBaseName() + u'_' + QString::number(n) + suffix);
    }
    if (QFile::rename(path, target))
        return true;
    if (QFile::copy(path, target)) {
        if (QFile::remove(path))
            return true;
        QFile::remove(target);
    }
    log.error(QStringLiteral("Não consegui mover o arquivo para a pasta: ") + folder, ActivityLog::Both);
    return false;
}

// The SHA-256 of the bytes alone says whether a file was bought: a copy
// saved again (a new modification time) or under another name holds the
// same orders and must not be bought twice. Size and time are recorded for
// the person who looks into it. The file is read once here, under the write
// lock, and then read again from its start.
bool OrderFileReader::alreadyBought(const QString &path, QFile &file)
{
    const QFileInfo info(path);
    m_fileSize = info.size();
    m_fileTime = DbDateTime::toText(info.lastModified());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || !file.seek(0))
        throw VeskError(file.errorString());
    m_fileHash = QString::fromLatin1(hash.result().toHex());
    QSqlQuery q = Sql::exec(m_arq.db(), QStringLiteral(
        "SELECT ARI_DATIMP FROM TPD_ARQIMP WHERE ARI_HASARQ = ? ORDER BY ARI_DATIMP"), {m_fileHash});
    if (!q.next())
        return false;
    m_boughtAt = q.value(0).toString();
    return true;
}

bool OrderFileReader::recordIdentity(const QString &path)
{
    try {
        Sql::exec(m_arq.db(), QStringLiteral(
            "INSERT INTO TPD_ARQIMP (ARI_NOMARQ, ARI_DATIMP, ARI_USUIMP, ARI_TAMARQ, ARI_DATARQ, ARI_HASARQ) "
            "VALUES (?, ?, ?, ?, ?, ?)"),
            {path, DbDateTime::nowText(), m_arq.userId, m_fileSize, m_fileTime, m_fileHash});
    } catch (const VeskError &e) {
        m_arq.log().error(QStringLiteral("Erro ao registrar o arquivo importado: ") + e.message(), ActivityLog::Both);
        return false;
    }
    m_recordedPath = path;
    return true;
}

// An order of this file that ended without any item (every product of it
// unknown, say) is no order: it goes before the commit, and only the
// orders this reading made are looked at.
bool OrderFileReader::dropEmptyOrders()
{
    try {
        for (const QString &number : std::as_const(m_ordersCreated)) {
            const QVariant any = Sql::scalar(m_arq.db(),
                QStringLiteral("SELECT 1 FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?"), {number});
            if (!any.isValid() && Sql::execCount(m_arq.db(),
                    QStringLiteral("DELETE FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"), {number}) > 0) {
                --m_ordersRecorded;
                m_arq.log().notice(QStringLiteral("Pedido ") + number + QStringLiteral(" sem itens descartado."));
            }
        }
    } catch (const VeskError &e) {
        m_arq.log().error(QStringLiteral("Erro ao gravar os pedidos do arquivo: ") + e.message(), ActivityLog::Both);
        return false;
    }
    return true;
}

bool OrderFileReader::recordImportedFile(const QString &path)
{
    // Bought by this reading: recorded with its orders. Already bought
    // before: the first record stands.
    if (path == m_recordedPath || !m_boughtAt.isEmpty())
        return true;
    try {
        Sql::exec(m_arq.db(), QStringLiteral(
            "INSERT INTO TPD_ARQIMP (ARI_NOMARQ, ARI_DATIMP, ARI_USUIMP) VALUES (?, ?, ?)"),
            {path, DbDateTime::nowText(), m_arq.userId});
        return true;
    } catch (const VeskError &e) {
        m_arq.ui().error(e.message());
        return false;
    }
}

} // namespace vesk::leiautex
