/*
 * Edits the flex of one order item in a dialog. The constructor builds the value fields, the
 * suggestion buttons, the balance line and the buttons, and opens with the item's billed value.
 * Typing a percent, a unit value with tax or a total with tax runs ConvertFlexInput on a scratch
 * copy and rewrites the other fields. Editing the quantity rescales the totals, and a suggestion
 * button takes precomputed values. confirm applies m_unit through the rules to a copy of the item
 * carrying the typed quantity, and writes it into m_item only on success. The window closes only
 * through Confirmar or Cancelar.
 */
#include "UCadFlex.h"

#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "model/OrderErrors.h"
#include "orders/UDmPedido.h"
#include "rules/DistributorRules.h"
#include "rules/RoundPrice.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

const QLocale &brazil()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// Truncates toward zero to cents after a nudge of 1e-7 away from zero. 1.15 is held as 114.99999…
// cents and still cuts to 1.15 rather than 1.14; -2.349 cuts to -2.34.
double cutToCent(double v)
{
    return std::trunc(v * 100 + (v >= 0 ? 1e-7 : -1e-7)) / 100;
}

// The value fields are right-aligned and at least 110 pixels wide.
QLineEdit *field(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(110);
    return e;
}

} // namespace

// Brazilian format with two decimals: 1234.5 becomes "1.234,50".
QString TfrmCadFlex::money(double v)
{
    return brazil().toString(v, 'f', 2);
}

TfrmCadFlex::TfrmCadFlex(TdmPedido &engine, OrderItem &item, double orderBalance, double storeOffset, QWidget *parent)
    : TfrmBase(parent), m_engine(engine), m_item(item), m_scratch(item)
{
    setObjectName(QStringLiteral("frmCadFlex"));
    setWindowTitle(QStringLiteral("Flex do Produto"));

    auto *layout = new QVBoxLayout(pnlConteudo);
    lblProduto = new QLabel(pnlConteudo);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    QFont bold = lblProduto->font();
    bold.setBold(true);
    lblProduto->setFont(bold);
    lblProduto->setText(item.ITP_PRO_CODEXT + QStringLiteral(" - ") + item.ITP_PRO_DESCRI + QStringLiteral(" (")
                        + item.ITP_EMBVEN + QStringLiteral(") "));
    layout->addWidget(lblProduto);

    auto *values = new QGroupBox(QStringLiteral(" Valores "), pnlConteudo);
    auto *grid = new QGridLayout(values);
    edtQuantidade = field(values, QStringLiteral("edtQuantidade"));
    // Accepts zero to four digits, with no sign or decimals, so the quantity is 0 to 9999 or
    // empty.
    edtQuantidade->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edtQuantidade));
    edtPercentual = field(values, QStringLiteral("edtPercentual"));
    edtUnitario = field(values, QStringLiteral("edtUnitario"));
    edtTotal = field(values, QStringLiteral("edtTotal"));
    edtUnitarioImposto = field(values, QStringLiteral("edtUnitarioImposto"));
    edtTotalImposto = field(values, QStringLiteral("edtTotalImposto"));
    // The values without tax are never typed; only quantity, percent and the two values with tax
    // are.
    edtUnitario->setReadOnly(true);
    edtTotal->setReadOnly(true);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Quantidade"), values), row, 0);
    grid->addWidget(edtQuantidade, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Percentual (%)"), values), row, 0);
    grid->addWidget(edtPercentual, row++, 1);
    auto *lblUnit = new QLabel(QStringLiteral("Valor unitário"), values);
    auto *lblTotal = new QLabel(QStringLiteral("Valor total"), values);
    grid->addWidget(lblUnit, row, 0);
    grid->addWidget(edtUnitario, row++, 1);
    grid->addWidget(lblTotal, row, 0);
    grid->addWidget(edtTotal, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Valor unitário c/ imposto"), values), row, 0);
    grid->addWidget(edtUnitarioImposto, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Valor total c/ imposto"), values), row, 0);
    grid->addWidget(edtTotalImposto, row++, 1);
    if (FlexPricesWithTax) {
        // Prices are worked with tax substitution: the values without it
        // are not shown.
        for (QWidget *w : {static_cast<QWidget *>(lblUnit), static_cast<QWidget *>(lblTotal),
                           static_cast<QWidget *>(edtUnitario), static_cast<QWidget *>(edtTotal)})
            w->hide();
    }

    auto *suggestions = new QGroupBox(QStringLiteral(" Sugestões "), pnlConteudo);
    auto *sLayout = new QVBoxLayout(suggestions);
    btnAjusteMaximo = new QPushButton(suggestions);
    btnAjusteMaximo->setObjectName(QStringLiteral("btnAjusteMaximo"));
    btnAjustePadrao = new QPushButton(suggestions);
    btnAjustePadrao->setObjectName(QStringLiteral("btnAjustePadrao"));
    btnAjusteMinimo = new QPushButton(suggestions);
    btnAjusteMinimo->setObjectName(QStringLiteral("btnAjusteMinimo"));
    for (QPushButton *b : {btnAjusteMaximo, btnAjustePadrao, btnAjusteMinimo}) {
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; color: #00008b;"));
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        sLayout->addWidget(b);
    }
    sLayout->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(values, 3);
    middle->addWidget(suggestions, 2);
    layout->addLayout(middle);

    auto *balance = new QHBoxLayout;
    lblSaldo = new QLabel(QStringLiteral("Saldo"), pnlConteudo);
    lblSaldo->setObjectName(QStringLiteral("lblSaldo"));
    lblSaldo->setFont(bold);
    lblSaldoGeral = new QLabel(pnlConteudo);
    lblSaldoGeral->setObjectName(QStringLiteral("lblSaldoGeral"));
    lblSaldoPedido = new QLabel(pnlConteudo);
    lblSaldoPedido->setObjectName(QStringLiteral("lblSaldoPedido"));
    // The general balance is the representative's balance, or 0 when there is none, plus
    // storeOffset.
    const double representative = engine.reference().commercial.representativeBalance.value_or(0);
    lblSaldoGeral->setText(QStringLiteral("Geral: ") + money(representative + storeOffset));
    lblSaldoPedido->setText(QStringLiteral("Pedido: ") + money(orderBalance));
    balance->addWidget(lblSaldo);
    balance->addSpacing(12);
    balance->addWidget(lblSaldoGeral);
    balance->addSpacing(12);
    balance->addWidget(lblSaldoPedido);
    balance->addStretch();
    layout->addLayout(balance);
    // The balance counts only where the rules limit it.
    QString limitKind = QStringLiteral("2");
    // Only DistributorRules supply a limit kind. With other rules the kind stays "2" and the
    // balance line is hidden.
    if (const auto *rules = dynamic_cast<const DistributorRules *>(&engine.rules()))
        limitKind = rules->ComputeFlexRules(engine.reference(), engine.pricingContext(false), item).limits.limitKind;
    const bool showBalance = limitKind != QLatin1String("2");
    lblSaldo->setVisible(showBalance);
    lblSaldoGeral->setVisible(showBalance);
    lblSaldoPedido->setVisible(showBalance);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), pnlConteudo);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // Enter confirms. Cancelar and the suggestion buttons are not auto-default, so they never take
    // Enter.
    btnConfirmar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlConteudo);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    buttons->addWidget(btnConfirmar);
    buttons->addWidget(btnCancelar);
    layout->addLayout(buttons);

    // The opening values: the item's billed value.
    const double q = item.ITP_QTDPED;
    // Whole number only, with negatives shown as 0: a quantity of 2.7 shows as "2".
    edtQuantidade->setText(QString::number(qint64(std::max(0.0, q))));
    m_unit = item.ITP_VLRFAT;
    // The unit value with tax is the billed value plus ITP_ICMSTV, cut to cents.
    m_unitWithTax = cutToCent(item.ITP_VLRFAT + item.ITP_ICMSTV);
    // A quantity of 1 or less, 0 included, makes the total equal the unit value: 3 × 10 gives 30,
    // while 0 gives 10.
    m_total = q > 1 ? m_unit * q : m_unit;
    m_totalWithTax = q > 1 ? m_unitWithTax * q : m_unitWithTax;
    const double ref = FlexReference(item);
    // The percent is the distance from the reference. With a reference of 10, a billed 11 gives 10
    // and a billed 9 gives -10, negated on the next line because it is at or below the reference.
    // A reference under one cent gives 0.
    m_percent = Cents(ref) == 0 ? 0 : std::fabs(100 - item.ITP_VLRFAT * 100 / ref);
    if (Cents(ref) != 0 && item.ITP_VLRFAT <= ref)
        m_percent = -m_percent;
    // When ITP_IFLAPL is 0 and the order's PED_AJTPER_VISUAL is not 0, that percent replaces the
    // computed one.
    if (item.ITP_IFLAPL == 0 && engine.qryPedido.PED_AJTPER_VISUAL != 0)
        m_percent = engine.qryPedido.PED_AJTPER_VISUAL;
    showValues(QString());

    try {
        // SuggestFlex may throw EFlexInvalido. The suggestions are captured by value, so each
        // button keeps these figures.
        const FlexSuggestions s = SuggestFlex(item);
        btnAjusteMaximo->setText(QStringLiteral("Ajuste Máximo: %1 (%2 %)").arg(money(s.maximum.unitWithTax), money(s.maximum.percent)));
        btnAjustePadrao->setText(QStringLiteral("Ajuste Padrão: %1 (%2 %)").arg(money(s.standard.unitWithTax), money(0)));
        // The minimum is shown as a negative percent, or 0 when its percent is not above 0; its
        // click handler negates the percent too.
        btnAjusteMinimo->setText(QStringLiteral("Ajuste Minimo: %1 (%2 %)").arg(money(s.minimum.unitWithTax),
                                                                               money(s.minimum.percent > 0 ? -s.minimum.percent : 0)));
        connect(btnAjusteMaximo, &QPushButton::clicked, this, [this, s] { take(s.maximum, QString()); });
        connect(btnAjustePadrao, &QPushButton::clicked, this, [this, s] { take(s.standard, QString()); });
        connect(btnAjusteMinimo, &QPushButton::clicked, this, [this, s] {
            FlexInput in = s.minimum;
            in.percent = -in.percent;
            take(in, QString());
        });
    } catch (const EFlexInvalido &e) {
        // Nothing to measure against: no suggestion; "Confirmar" says why.
        for (QPushButton *b : {btnAjusteMaximo, btnAjustePadrao, btnAjusteMinimo}) {
            b->setText(QString());
            b->setEnabled(false);
        }
        // The failure's message takes the middle button's place; all three buttons stay disabled.
        btnAjustePadrao->setText(e.message());
    }

    // textEdited fires only on user typing, so the setText calls in showValues never start a
    // conversion.
    connect(edtPercentual, &QLineEdit::textEdited, this, [this](const QString &t) { convert(FlexMode::Percent, t); });
    connect(edtUnitarioImposto, &QLineEdit::textEdited, this, [this](const QString &t) { convert(FlexMode::UnitWithTax, t); });
    connect(edtTotalImposto, &QLineEdit::textEdited, this, [this](const QString &t) { convert(FlexMode::TotalWithTax, t); });
    connect(edtQuantidade, &QLineEdit::textEdited, this, &TfrmCadFlex::quantityEdited);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmCadFlex::confirm);
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        // The flag goes up before reject, so closeEvent lets this close through.
        m_closing = true;
        reject();
    });
    resize(sizeHint().expandedTo(QSize(560, 300)));
}

double TfrmCadFlex::quantity() const
{
    // Empty text gives 0.
    return edtQuantidade->text().toDouble();
}

void TfrmCadFlex::showValues(const QString &except)
{
    // Signals stay blocked while the fields are rewritten. The field named by except is left
    // alone, so typing "12," is not turned into "12,00" under the cursor.
    const QSignalBlocker b1(edtPercentual), b2(edtUnitario), b3(edtTotal), b4(edtUnitarioImposto), b5(edtTotalImposto);
    auto set = [&except](QLineEdit *e, double v) {
        if (e->objectName() != except)
            e->setText(money(v));
    };
    set(edtPercentual, m_percent);
    set(edtUnitario, m_unit);
    set(edtTotal, m_total);
    set(edtUnitarioImposto, m_unitWithTax);
    set(edtTotalImposto, m_totalWithTax);
}

void TfrmCadFlex::take(const FlexInput &in, const QString &typedField)
{
    // An empty quantity or 0 counts as 1 for the totals.
    const double q = std::max(1.0, quantity());
    m_unit = in.unit;
    m_unitWithTax = in.unitWithTax;
    m_percent = in.percent;
    m_total = m_unit * q;
    m_totalWithTax = m_unitWithTax * q;
    showValues(typedField);
}

void TfrmCadFlex::convert(const QString &mode, const QString &text)
{
    // Guards against re-entry while a conversion is under way.
    if (m_converting)
        return;
    bool ok = false;
    // Brazilian parsing: "1.234,5" reads as 1234.5. Unparsable text changes nothing.
    const double value = brazil().toDouble(text.trimmed(), &ok);
    if (!ok)
        return;
    m_converting = true;
    try {
        // The scratch copy takes the quantity in the box, at least 1, before converting.
        m_scratch.ITP_QTDPED = std::max(1.0, quantity());
        FlexInput in = ConvertFlexInput(m_scratch, mode, value);
        QLineEdit *typed = mode == FlexMode::Percent ? edtPercentual
            : mode == FlexMode::UnitWithTax          ? edtUnitarioImposto
                                                     : edtTotalImposto;
        // A typed percent is kept exactly as typed, rather than as the conversion returns it.
        if (mode == FlexMode::Percent)
            in.percent = value;
        take(in, typed->objectName());
    } catch (const VeskError &) {
        // An entry that cannot be converted leaves the fields as they were.
    }
    // Cleared after success and after a caught VeskError alike.
    m_converting = false;
}

void TfrmCadFlex::quantityEdited(const QString &text)
{
    // A lone "0" is replaced by "1" with signals blocked, so this handler does not run again.
    if (text == QLatin1String("0")) {
        const QSignalBlocker block(edtQuantidade);
        edtQuantidade->setText(QStringLiteral("1"));
    }
    const double q = std::max(1.0, quantity());
    m_total = m_unit * q;
    m_totalWithTax = m_unitWithTax * q;
    showValues(QString());
}

void TfrmCadFlex::confirm()
{
    // Uses the raw quantity, so an empty box reads as 0 and gets the warning.
    const double q = quantity();
    if (q <= 0) {
        ui().warning(QStringLiteral("Informe a quantidade!"));
        edtQuantidade->setFocus();
        return;
    }
    // The rules work on a copy. On EFlexInvalido, m_item is untouched and the dialog stays open.
    OrderItem changed = m_item;
    changed.ITP_QTDPED = q;
    try {
        // The unit value without tax is applied, whichever field was typed.
        m_engine.rules().ApplyFlexValue(m_engine.reference(), m_engine.pricingContext(false), changed, m_unit);
    } catch (const EFlexInvalido &e) {
        ui().warning(FailureLog::shown(e));
        return;
    }
    m_item = changed;
    m_closing = true;
    accept();
}

void TfrmCadFlex::closeEvent(QCloseEvent *event)
{
    // Only Confirmar or Cancelar set m_closing; any other close is refused with a warning.
    if (m_closing) {
        TfrmBase::closeEvent(event);
        return;
    }
    event->ignore();
    ui().warning(QStringLiteral("Utilize o botão OK/Cancelar!"));
}

void TfrmCadFlex::keyPressEvent(QKeyEvent *event)
{
    // Escape never reaches TfrmBase's handling and gets the same warning as a refused close.
    if (event->key() == Qt::Key_Escape) {
        ui().warning(QStringLiteral("Utilize o botão OK/Cancelar!"));
        return;
    }
    TfrmBase::keyPressEvent(event);
}

} // namespace vesk
