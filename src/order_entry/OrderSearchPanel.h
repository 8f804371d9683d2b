#pragma once

#include "common/ui/ElidedLabel.h"

#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vesk {

/// The search panel above the product grid: the search box, the supplier
/// list, the filter option, smart search, the promotion and launch buttons
/// and the current row's maximum consumer price. The screen connects the
/// controls to its actions.
class OrderSearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderSearchPanel(QWidget *parent = nullptr);

    /// The promotion and launch buttons as their filters stand: green and
    /// down while a filter is on (a click undoes it), red while it is off.
    void showFilterButtons(bool promotionOn, bool launchOn);
    /// The filter option's caption and values; hidden unless `shown`.
    void showFilterOption(const QString &caption, bool shown, const QStringList &values);
    /// "(TODOS)" and the suppliers (id, name); with `fixedSupplier` > 0
    /// that one is chosen and the list is locked.
    void showSuppliers(const std::vector<std::pair<int, QString>> &suppliers, int fixedSupplier);
    /// The supplier's name as a label shows it ("&" doubled); empty for
    /// none or an unknown one.
    QString supplierName(int supplierId) const;
    /// "PMC.: " and the price; hidden when it is 0.
    void showMaximumPrice(double price);
    /// The smart-search look of the search box.
    void showSmartSearch(bool on);

    QLineEdit *edtProcur = nullptr;
    QComboBox *cbxFornec = nullptr;
    QLabel *lblCaptionFiltro = nullptr;
    QComboBox *cbxCampoFiltro = nullptr;
    QCheckBox *chkPesquisaInteligente = nullptr;
    QPushButton *btnFiltro = nullptr;
    QPushButton *BtnLancamento = nullptr;
    ElidedLabel *lblPMaxiC = nullptr;
};

} // namespace vesk
