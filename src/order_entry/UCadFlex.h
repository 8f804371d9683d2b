#pragma once

#include "common/ui/UBase.h"
#include "model/OrderItem.h"
#include "rules/Flex.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vesk {

class TdmPedido;

/// "Flex do Produto": the buyer moves an item's price within its flex
/// limits, typing a percentage, a unit value or a total (with tax
/// substitution), or taking one of three suggestions. "Confirmar" applies
/// the value to the item through the rules and closes; a value beyond the
/// limits is refused and the screen stays. The item is changed only on
/// "Confirmar"; the caller then posts it with its flex mark.
class TfrmCadFlex : public TfrmBase {
    Q_OBJECT
public:
    /// `orderBalance`: the order's flex balance; `storeOffset`: what the
    /// store adds to the representative's balance for "Geral".
    TfrmCadFlex(TdmPedido &engine, OrderItem &item, double orderBalance, double storeOffset, QWidget *parent = nullptr);

    /// Whether an item has any flex limit; the order screen refuses the
    /// flex screen with `NotAvailableMessage` otherwise.
    static bool Available(const OrderItem &item) { return item.ITP_ACRFLX != 0 || item.ITP_DISFLX != 0; }
    static QString NotAvailableMessage() { return QStringLiteral("Produto não disponível para flex!"); }
    /// Flex prices are shown and typed with tax substitution.
    static constexpr bool FlexPricesWithTax = true;

    QLabel *lblProduto = nullptr;
    QLineEdit *edtQuantidade = nullptr;
    QLineEdit *edtPercentual = nullptr;
    QLineEdit *edtUnitario = nullptr;
    QLineEdit *edtTotal = nullptr;
    QLineEdit *edtUnitarioImposto = nullptr;
    QLineEdit *edtTotalImposto = nullptr;
    QPushButton *btnAjusteMaximo = nullptr;
    QPushButton *btnAjustePadrao = nullptr;
    QPushButton *btnAjusteMinimo = nullptr;
    QLabel *lblSaldo = nullptr;
    QLabel *lblSaldoGeral = nullptr;
    QLabel *lblSaldoPedido = nullptr;
    QPushButton *btnConfirmar = nullptr;
    QPushButton *btnCancelar = nullptr;

    /// The working values: unit and total without and with tax.
    double unitValue() const { return m_unit; }
    double unitWithTax() const { return m_unitWithTax; }
    double totalWithTax() const { return m_totalWithTax; }

    /// Number text as the fields show it ("10,50").
    static QString money(double v);

public slots:
    void confirm();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void convert(const QString &mode, const QString &text);
    void take(const FlexInput &in, const QString &typedField);
    void quantityEdited(const QString &text);
    void showValues(const QString &except);
    double quantity() const;

    TdmPedido &m_engine;
    OrderItem &m_item;
    OrderItem m_scratch;
    double m_unit = 0;
    double m_unitWithTax = 0;
    double m_total = 0;
    double m_totalWithTax = 0;
    double m_percent = 0;
    bool m_converting = false;
    bool m_closing = false;
};

} // namespace vesk
