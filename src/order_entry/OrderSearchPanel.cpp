/*
 * Builds the search strip above the product grid as one horizontal row. In order, it holds the
 * search box, the supplier list, the filter option's caption and list, the smart-search check, the
 * promotion and launch buttons, and the maximum consumer price label on the right. The show
 * methods only repaint these controls from state the screen passes in; no signal is connected
 * here. Both filter buttons share one look: checked and green with the undo hint while their
 * filter is on, and unchecked and red with their own hint while it is off.
 */
#include "OrderSearchPanel.h"

#include "database/UVeskConst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

const QString kPromotionHint = QStringLiteral("Clique para filtrar os produtos em promoção.");
const QString kLaunchHint = QStringLiteral("Clique para filtrar os produtos em lançamento.");
const QString kUndoFilterHint = QStringLiteral("Clique aqui para desfazer o filtro.");
const QString kFilterOff = QStringLiteral("color: red; font-weight: bold;");
const QString kFilterOn = QStringLiteral("color: green; font-weight: bold;");

// A new button starts in the off look, the same as paintFilterButton with on set to false and the
// same hint.
QPushButton *filterButton(const QString &name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(kFilterOff);
    button->setToolTip(hint);
    return button;
}

// The checked state is set from the state passed in on each call, so it overrides whatever a click
// toggled by itself.
void paintFilterButton(QPushButton *button, bool on, const QString &offHint)
{
    button->setChecked(on);
    button->setStyleSheet(on ? kFilterOn : kFilterOff);
    button->setToolTip(on ? kUndoFilterHint : offHint);
}

} // namespace

OrderSearchPanel::OrderSearchPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlBuscar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    auto *searchBox = new QVBoxLayout;
    searchBox->addWidget(new QLabel(QStringLiteral("Código/Descrição/EAN"), this));
    edtProcur = new QLineEdit(this);
    edtProcur->setObjectName(QStringLiteral("edtProcur"));
    edtProcur->setFixedWidth(220);
    searchBox->addWidget(edtProcur);
    row->addLayout(searchBox);

    auto *supplierBox = new QVBoxLayout;
    auto *supplierCaption = new QLabel(QStringLiteral("Escolha o &fornecedor desejado"), this);
    supplierBox->addWidget(supplierCaption);
    cbxFornec = new QComboBox(this);
    cbxFornec->setObjectName(QStringLiteral("cbxFornec"));
    supplierCaption->setBuddy(cbxFornec); // Alt+F goes to the supplier list
    cbxFornec->setMinimumWidth(220);
    // Sized to the box, not to the longest supplier's name.
    cbxFornec->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the size policy above, the box is at least 24 characters wide, whatever the names in
    // it.
    cbxFornec->setMinimumContentsLength(24);
    supplierBox->addWidget(cbxFornec);
    row->addLayout(supplierBox);

    auto *optionBox = new QVBoxLayout;
    lblCaptionFiltro = new QLabel(this);
    lblCaptionFiltro->setObjectName(QStringLiteral("lblCaptionFiltro"));
    cbxCampoFiltro = new QComboBox(this);
    cbxCampoFiltro->setObjectName(QStringLiteral("cbxCampoFiltro"));
    cbxCampoFiltro->addItem(QStringLiteral("TODOS"));
    cbxCampoFiltro->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxCampoFiltro->setMinimumContentsLength(14);
    optionBox->addWidget(lblCaptionFiltro);
    optionBox->addWidget(cbxCampoFiltro);
    row->addLayout(optionBox);

    chkPesquisaInteligente = new QCheckBox(QStringLiteral("Pesquisa Inteligente"), this);
    chkPesquisaInteligente->setObjectName(QStringLiteral("chkPesquisaInteligente"));
    chkPesquisaInteligente->setFocusPolicy(Qt::NoFocus);
    row->addWidget(chkPesquisaInteligente, 0, Qt::AlignBottom);

    btnFiltro = filterButton(QStringLiteral("btnFiltro"), UVeskConst::CaptionPromotion, kPromotionHint, this);
    BtnLancamento = filterButton(QStringLiteral("BtnLancamento"), UVeskConst::CaptionLaunches, kLaunchHint, this);
    row->addWidget(btnFiltro, 0, Qt::AlignBottom);
    row->addWidget(BtnLancamento, 0, Qt::AlignBottom);
    row->addStretch(1);
    lblPMaxiC = new ElidedLabel(this);
    lblPMaxiC->setObjectName(QStringLiteral("lblPMaxiC"));
    lblPMaxiC->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(lblPMaxiC, 0, Qt::AlignBottom);
}

void OrderSearchPanel::showFilterButtons(bool promotionOn, bool launchOn)
{
    paintFilterButton(btnFiltro, promotionOn, kPromotionHint);
    paintFilterButton(BtnLancamento, launchOn, kLaunchHint);
}

void OrderSearchPanel::showFilterOption(const QString &caption, bool shown, const QStringList &values)
{
    lblCaptionFiltro->setText(caption);
    lblCaptionFiltro->setVisible(shown);
    cbxCampoFiltro->setVisible(shown);
    // The values are appended after the items already there; nothing here clears the list.
    cbxCampoFiltro->addItems(values);
}

void OrderSearchPanel::showSuppliers(const std::vector<std::pair<int, QString>> &suppliers, int fixedSupplier)
{
    cbxFornec->addItem(QStringLiteral("(TODOS)"), 0);
    for (const auto &[id, name] : suppliers)
        cbxFornec->addItem(name, id);
    if (fixedSupplier > 0) {
        const int index = cbxFornec->findData(fixedSupplier);
        if (index >= 0)
            cbxFornec->setCurrentIndex(index);
        cbxFornec->setEnabled(false);
    }
}

QString OrderSearchPanel::supplierName(int supplierId) const
{
    if (supplierId <= 0)
        return {};
    const int index = cbxFornec->findData(supplierId);
    return index > 0 ? cbxFornec->itemText(index).replace(u'&', QStringLiteral("&&")) : QString();
}

void OrderSearchPanel::showMaximumPrice(double price)
{
    // Exact comparison with zero: any other value, negative ones too, is shown.
    if (price != 0) {
        lblPMaxiC->setText(QStringLiteral("PMC.: ")
                           + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(price, 'f', 2).leftJustified(10));
        lblPMaxiC->show();
    } else {
        lblPMaxiC->hide();
    }
}

void OrderSearchPanel::showSmartSearch(bool on)
{
    // An empty style sheet returns the box to its default look.
    edtProcur->setStyleSheet(on ? QStringLiteral("background-color: #DEE3FA;") : QString());
}

} // namespace vesk
