/*
 * Holds the order screen's logic that needs no widgets: quantity typing limited to four digits,
 * the marquee's scrolling text, and a presenter that turns the order engine's header, kit state
 * and database lookups into captions, flags and lists. Each of the presenter's database reads
 * catches VeskError and falls back to an empty, zero or false answer, so the screen always has
 * something to show. The static helpers (search timing, row location and the texts) take every
 * input as an argument.
 */
#include "OrderEntryPresenter.h"

#include "app/InfoNotices.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "orders/Kits.h"
#include "orders/ProductList.h"
#include "orders/UDmPedido.h"

#include <QLocale>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace vesk {

QString QuantityTyping::digit(QChar d)
{
    m_digits += d;
    // A quantity has at most four digits: a longer number keeps its first four.
    if (m_digits.toLongLong() > 9999)
        m_digits = m_digits.left(4);
    return m_digits;
}

QString QuantityTyping::backspace()
{
    m_digits.chop(1);
    return m_digits;
}

void Marquee::setMessages(const QStringList &messages)
{
    m_messages.clear();
    // Each message is a copy, so replace leaves the caller's list untouched; CR and LF each become
    // one blank, which keeps the length.
    for (QString m : messages)
        m_messages << m.replace(u'\r', u' ').replace(u'\n', u' ');
    m_text.clear();
    m_message = m_shown = m_ticks = 0;
}

QString Marquee::tick()
{
    // With no messages there is nothing to index, so each tick returns empty text.
    if (m_messages.isEmpty())
        return {};
    const QString &message = m_messages.at(m_message);
    if (m_shown < message.size())
        m_text += message.at(m_shown++);
    else
        m_text += QStringLiteral("  ");
    ++m_ticks;
    // Switching needs both 220 ticks and the whole message shown. A 50-character message is
    // complete at tick 50 and then pads with two blanks per tick until tick 220. A 300-character
    // message switches on the tick that adds its last character. Either way, the switching tick
    // returns empty text.
    if (m_ticks >= 220 && m_shown >= message.size()) {
        m_text.clear();
        // Wraps around to the first message after the last one.
        m_message = (m_message + 1) % int(m_messages.size());
        m_shown = 0;
        m_ticks = 0;
    }
    return m_text;
}

QString OrderEntryPresenter::status() const
{
    return m_engine.hasOrder() ? m_engine.qryPedido.PED_STATUS : QString();
}

bool OrderEntryPresenter::locked() const
{
    return m_engine.IsOrderLocked();
}

bool OrderEntryPresenter::valid() const
{
    return m_engine.hasOrder() && m_engine.qryPedido.PED_VALIDO == QLatin1String("S");
}

bool OrderEntryPresenter::kitOrder() const
{
    return m_engine.OrderMode == QLatin1String("PREPEDIDO") || m_engine.qryPedido.PED_KCB_IDENTI > 0;
}

CloseButtonState OrderEntryPresenter::closeButton() const
{
    const QString s = status();
    CloseButtonState b;
    // Status "3" keeps the button visible but disabled whatever the lock; any other status shows
    // it only while the order is unlocked.
    b.visible = !locked() || s == QLatin1String("3");
    b.enabled = s != QLatin1String("3");
    if (s == QLatin1String("2")) {
        b.caption = QStringLiteral("Abrir pedido <F12>");
        b.hint = QStringLiteral("Libera pedido para edição");
    } else if (s == QLatin1String("3")) {
        b.caption = QStringLiteral("Reenviar pedido <F12>");
        b.hint = QStringLiteral("Reenvia pedido");
    } else {
        b.caption = QStringLiteral("Fechar Pedido <F12>");
        b.hint = QStringLiteral("Deixa pedido pronto para envio");
    }
    return b;
}

QString OrderEntryPresenter::notesCaption() const
{
    return m_engine.qryPedido.PED_OBSNOT.trimmed().isEmpty() ? QStringLiteral("Observação(?) <F6>")
                                                             : QStringLiteral("Observação(*) <F6>");
}

QString OrderEntryPresenter::importedText() const
{
    const Order &o = m_engine.qryPedido;
    if (o.PED_PEDIMP != QLatin1String("S"))
        return {};
    // Only the first 19 characters are parsed, so a stored time with fractions still reads. Text
    // that does not match gives an invalid date, which prints as nothing after the prefix.
    const QDateTime imported = QDateTime::fromString(o.PED_DATIMP.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("Ped. importado em ") + imported.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QString OrderEntryPresenter::externalNumberText() const
{
    const QString external = m_engine.qryPedido.PED_EXTERN;
    return external.trimmed().isEmpty() ? QString() : QStringLiteral("Número interno: ") + external;
}

QString OrderEntryPresenter::typingRefusal() const
{
    // Statuses are compared as text. A single blank refuses the tab without a message, which is
    // different from the message given for an invalid header.
    if (m_engine.OrderMode == QLatin1String("PREPEDIDO") || status() >= QLatin1String("2"))
        return QStringLiteral(" ");
    if (m_engine.qryPedido.PED_VALIDO == QLatin1String("N"))
        return QStringLiteral("Escolha a unidade, tipo de pedido e condição de pagamento  para iniciar a digitação.")
               + u'\n' + QStringLiteral("Entre em contato com o suporte caso tenha algum problema.");
    return {};
}

QString OrderEntryPresenter::countText(int rows, bool typingTab)
{
    // Uses Brazilian digit grouping, so 1234 rows read "1.234 produto(s) ...".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rows)
           + (typingTab ? QStringLiteral(" produto(s) encontrado(s)") : QStringLiteral(" produto(s) comprado(s)"));
}

QString OrderEntryPresenter::hintText(const OrderItem *row, HintPlace place)
{
    // A row's own error message comes first, whatever cell is current.
    if (row && !row->ITP_MSGERR.isEmpty())
        return QStringLiteral(" ") + row->ITP_MSGERR;
    if (place == HintPlace::ItemCode)
        return QStringLiteral(" Informe o código do produto");
    if (place == HintPlace::ProductGrid)
        return QStringLiteral(" Informe a quantidade e pressione <ENTER> para comprar ou <DELETE> para excluir");
    return {};
}

bool OrderEntryPresenter::flexInstallation(const QString &installType)
{
    return installType == QLatin1String("2") || installType == QLatin1String("4") || installType == QLatin1String("5");
}

bool OrderEntryPresenter::madeFromKit() const
{
    return m_engine.qryPedido.PED_ORIGEM == QLatin1String("KIT");
}

bool OrderEntryPresenter::flexOffered(const QString &installType) const
{
    return !madeFromKit() && flexInstallation(installType);
}

bool OrderEntryPresenter::flexShown(const QString &installType, const OrderItem *row) const
{
    return flexOffered(installType) && row && (row->ITP_ACRFLX != 0 || row->ITP_DISFLX != 0);
}

bool OrderEntryPresenter::kitChoiceDue() const
{
    const bool preOrderWithoutKit = m_engine.OrderMode == QLatin1String("PREPEDIDO") && m_engine.qryPedido.PED_KCB_IDENTI <= 0;
    return preOrderWithoutKit || m_engine.kits().reapply();
}

bool OrderEntryPresenter::quantityFixedByKit(int productId) const
{
    if (!kitOrder())
        return false;
    // The order's stored kit comes first; until one is stored, the kit held by the engine's kit
    // state is used.
    const int kit = m_engine.qryPedido.PED_KCB_IDENTI > 0 ? m_engine.qryPedido.PED_KCB_IDENTI : m_engine.kits().kit();
    if (kit <= 0)
        return false;
    try {
        // A failed read counts as not fixed, so the quantity stays typeable.
        return Kits::QuantityFixed(m_db, kit, productId);
    } catch (const VeskError &) {
        return false;
    }
}

QString OrderEntryPresenter::kitText(const QString &prefix) const
{
    const int kitId = m_engine.qryPedido.PED_KCB_IDENTI;
    if (kitId <= 0)
        return prefix;
    try {
        return prefix + Kits::Kit(m_db, kitId).KCB_DESCRI;
    } catch (const VeskError &) {
        return prefix;
    }
}

QStringList OrderEntryPresenter::messages(const QString &kind) const
{
    QStringList texts;
    try {
        for (const AdminMessage &m : InfoNotices::currentMessages(m_db, kind))
            texts << m.text;
    } catch (const VeskError &) {
    }
    return texts;
}

bool OrderEntryPresenter::filterOptionShown() const
{
    // Without a store record the automatic filter reads as empty, so the option can still be
    // offered.
    const QString autoFilter = m_engine.qryClient.store ? m_engine.qryClient.store->CLI_FILAUT : QString();
    return !m_engine.reference().filterOptionColumn.isEmpty() && autoFilter.trimmed().isEmpty();
}

QStringList OrderEntryPresenter::filterOptionValues() const
{
    QStringList values;
    const ProductList *list = m_engine.qryItePedCache();
    if (!list || !filterOptionShown())
        return values;
    // Only the first appearance of each value is kept. Blank values are skipped, but the others
    // are compared untrimmed, so " A" and "A" are distinct entries.
    QSet<QString> seen;
    for (int i = 0; i < list->rowCount(); ++i) {
        const QString v = list->text(list->record(i).OPTION_COLUMN);
        if (!v.trimmed().isEmpty() && !seen.contains(v)) {
            seen.insert(v);
            values << v;
        }
    }
    values.sort();
    return values;
}

std::vector<std::pair<int, QString>> OrderEntryPresenter::suppliers() const
{
    std::vector<std::pair<int, QString>> rows;
    try {
        // The IS NULL test is needed because NULL <> 'D' is not true in SQL, so suppliers without
        // a status would otherwise be dropped.
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT FOR_IDENTI, FOR_DESCRI FROM TPD_FORNEC WHERE FOR_STATUS IS NULL OR FOR_STATUS <> 'D' ORDER BY FOR_DESCRI"));
        while (q.next())
            rows.emplace_back(q.value(0).toInt(), q.value(1).toString());
    } catch (const VeskError &) {
    }
    return rows;
}

bool OrderEntryPresenter::productFileLayoutExists() const
{
    try {
        return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) AS LAYOUTS FROM TPD_LAYPAR WHERE LPA_TIPARQ = '7'")).toInt() > 0;
    } catch (const VeskError &) {
        return false;
    }
}

double OrderEntryPresenter::otherOrdersFlexBalance(const QString &number) const
{
    try {
        // Sums PED_SLDFLX over every order except this number whose status is flagged DPA_PARCH1 =
        // 'S' among the PED_STATUS parameter details. COALESCE turns an empty sum into 0.
        return Sql::scalar(m_db, QStringLiteral(
            "SELECT COALESCE(SUM(PED_SLDFLX), 0) FROM TPD_PEDIDO WHERE PED_PEDPAL <> ? AND PED_STATUS IN "
            "(SELECT DPA_IDENTI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'PED_STATUS' AND DPA_PARCH1 = 'S')"),
            {number}).toDouble();
    } catch (const VeskError &) {
        return 0;
    }
}

SearchStep OrderEntryPresenter::searchStep(const QString &text, const QDateTime &lastKeystroke, const QDateTime &now,
                                           int delayMs)
{
    // Uses the trimmed length: one or two characters stop the search, while an empty text or three
    // or more characters go on to the delay check.
    const int length = int(text.trimmed().size());
    if (length == 1 || length == 2)
        return SearchStep::Stop;
    // An invalid last keystroke means none was recorded, so the search runs at once. With a 500 ms
    // delay, a keystroke 500 ms ago still waits, and one 600 ms ago runs.
    if (lastKeystroke.isValid() && lastKeystroke.msecsTo(now) <= delayMs)
        return SearchStep::Wait;
    return SearchStep::Run;
}

int OrderEntryPresenter::locate(const ProductList &list, const QString &text, int productId)
{
    // The returned value is a position within the visible rows, not a record index. Each column is
    // searched across every row before the next column is tried, so a description match further
    // down beats a code match near the top.
    const auto &rows = list.visibleRows();
    const QString upper = text.toUpper();
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).ITP_PRO_DESDET).toUpper().startsWith(upper))
            return int(i);
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).ITP_PRO_DESCRI).toUpper().startsWith(upper))
            return int(i);
    // The reference and the code must equal the text exactly, case included.
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).PRO_CODREF) == text)
            return int(i);
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).ITP_PRO_CODEXT) == text)
            return int(i);
    if (productId > 0) {
        const int index = list.indexOfProduct(productId);
        // lower_bound requires visibleRows to be in ascending record order; the position of the
        // product's record among them is returned.
        const auto it = std::lower_bound(rows.begin(), rows.end(), index);
        if (index >= 0 && it != rows.end() && *it == index)
            return int(it - rows.begin());
    }
    return -1;
}

} // namespace vesk
