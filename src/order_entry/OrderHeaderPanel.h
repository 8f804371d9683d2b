#pragma once

#include "common/ui/ElidedLabel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vesk {

struct Order;

/// The order screen's header: number, date, unit, order type, payment
/// term, billing deadline, the store with its available credit, and the
/// marks of an imported, external, separated or kit order. The unit, type
/// and term fields and "Alterar <F5>" lead to the header dialog (the screen
/// answers their clicks).
class OrderHeaderPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderHeaderPanel(QWidget *parent = nullptr);

    /// The order's fields; `credit` is the store's available credit.
    void showOrder(const Order &order, double credit, const QString &importedText, const QString &externalText);
    /// The kit line's text, shown when `visible`.
    void showKit(const QString &text, bool visible);
    /// Whether a click on `w` opens the header dialog.
    bool opensHeaderDialog(const QObject *w) const;

    QLineEdit *dbPedPal = nullptr;
    QLineEdit *dbDatIni = nullptr;
    QLineEdit *dbUniIdenti = nullptr;
    QLineEdit *dbPedTipPed = nullptr;
    QLineEdit *dbCpgIdenti = nullptr;
    QLineEdit *dbPedCpgDescri = nullptr;
    QLineEdit *dbHorFat = nullptr;
    ElidedLabel *dbPedCliDecri = nullptr;
    ElidedLabel *DBText1 = nullptr;
    ElidedLabel *lblPedImp = nullptr;
    ElidedLabel *lblPedExt = nullptr;
    QLabel *lblSeparado = nullptr;
    ElidedLabel *lblKitPrePedido = nullptr;
    QPushButton *btnCadPedido2 = nullptr;
};

} // namespace vesk
