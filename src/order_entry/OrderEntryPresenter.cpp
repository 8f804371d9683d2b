#include "OrderEntryPresenter.h"

#include "orders/UDmPedido.h"

#include <QLocale>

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
    for (QString m : messages)
        m_messages << m.replace(u'\r', u' ').replace(u'\n', u' ');
    m_text.clear();
    m_message = m_shown = m_ticks = 0;
}

QString Marquee::tick()
{
    if (m_messages.isEmpty())
        return {};
    const QString &message = m_messages.at(m_message);
    if (m_shown < message.size())
        m_text += message.at(m_shown++);
    else
        m_text += QStringLiteral("  ");
    ++m_ticks;
    if (m_ticks >= 220 && m_shown >= message.size()) {
        m_text.clear();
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
    if (m_engine.OrderMode == QLatin1String("PREPEDIDO") || status() >= QLatin1String("2"))
        return QStringLiteral(" ");
    if (m_engine.qryPedido.PED_VALIDO == QLatin1String("N"))
        return QStringLiteral("Escolha a unidade, tipo de pedido e condição de pagamento  para iniciar a digitação.")
               + u'\n' + QStringLiteral("Entre em contato com o suporte caso tenha algum problema.");
    return {};
}

QString OrderEntryPresenter::countText(int rows, bool typingTab)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rows)
           + (typingTab ? QStringLiteral(" produto(s) encontrado(s)") : QStringLiteral(" produto(s) comprado(s)"));
}

SearchStep OrderEntryPresenter::searchStep(const QString &text, const QDateTime &lastKeystroke, const QDateTime &now,
                                           int delayMs)
{
    const int length = int(text.trimmed().size());
    if (length == 1 || length == 2)
        return SearchStep::Stop;
    if (lastKeystroke.isValid() && lastKeystroke.msecsTo(now) <= delayMs)
        return SearchStep::Wait;
    return SearchStep::Run;
}

int OrderEntryPresenter::locate(const ProductList &list, const QString &text, int productId)
{
    const auto &rows = list.visibleRows();
    const QString upper = text.toUpper();
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).ITP_PRO_DESDET).toUpper().startsWith(upper))
            return int(i);
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).ITP_PRO_DESCRI).toUpper().startsWith(upper))
            return int(i);
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).PRO_CODREF) == text)
            return int(i);
    for (size_t i = 0; i < rows.size(); ++i)
        if (list.text(list.record(rows[i]).ITP_PRO_CODEXT) == text)
            return int(i);
    if (productId > 0) {
        const int index = list.indexOfProduct(productId);
        const auto it = std::lower_bound(rows.begin(), rows.end(), index);
        if (index >= 0 && it != rows.end() && *it == index)
            return int(it - rows.begin());
    }
    return -1;
}

} // namespace vesk
