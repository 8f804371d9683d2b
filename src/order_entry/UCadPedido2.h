#pragma once

#include "common/ui/UBase.h"
#include "rules/ReferenceData.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vesk {

class TdmPedido;

/// "Parametros do pedido": the billing unit, order type and payment term of
/// the open order. Changing the unit or the type lists again the payment
/// terms the engine allows for them; "Confirma <F5>" applies a changed
/// header through the engine (and saves it as the store's default when
/// asked) and ends with OK. A header left as it was ends with Cancel, unless
/// the order is invalid: then confirming applies it, so that a header that
/// is valid by now makes the order valid.
///
/// The order screen opens it by itself on an invalid order (mustAsk()).
class TfrmCadPedido2 : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmCadPedido2(TdmPedido &engine, QWidget *parent = nullptr);

    /// Whether the order screen must ask for the header before typing.
    static bool mustAsk(const TdmPedido &engine);

    int chosenUnit() const { return m_unit; }
    QString chosenType() const { return m_type; }
    int chosenTerm() const { return m_term; }
    /// The payment terms listed for the chosen unit and type.
    const std::vector<PaymentTermRow> &listedTerms() const { return m_terms; }

    /// "Confirma <F5>".
    void Confirma();

    QWidget *pnlTitulo = nullptr;
    QLabel *lblDistribuidora = nullptr;
    QLabel *lblTitulo = nullptr;
    QComboBox *dbUniIdenti = nullptr;
    QComboBox *dbPedTipPed = nullptr;
    QComboBox *dbCpgIdenti = nullptr;
    QLineEdit *dbCpgDescri = nullptr;
    QLabel *pnlPedInvalido = nullptr;
    QCheckBox *cbxPadrao = nullptr;
    QPushButton *btnConfirma = nullptr;
    QPushButton *btnCancela = nullptr;
    /// Rebuilds the payment terms shortly after the unit or type changed.
    QTimer *Timer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();
    void rebuildPaymentTerms();
    void unitOrTypeChosen();
    void termChosen(int index);
    void putOnValue(QComboBox *combo, const QVariant &value);
    void showTermDescription();

    TdmPedido &m_engine;
    bool m_prepared = false;
    // The order row as it was when the dialog was shown.
    int m_shownUnit = 0;
    QString m_shownType;
    int m_shownTerm = 0;
    int m_shownStore = 0;
    // The choice.
    int m_unit = 0;
    QString m_type;
    int m_term = 0;
    std::vector<PaymentTermRow> m_terms;
};

} // namespace vesk
