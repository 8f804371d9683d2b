/*
 * Builds the order screen's header as a three-row grid. The first row holds captions. The second
 * holds read-only line edits that never take focus, plus the "Alterar <F5>" button. The third
 * holds labels for the store, its credit and the order marks. showOrder fills every field from an
 * Order and the credit and texts passed in, and showKit sets the kit line and shows or hides it.
 * The screen asks opensHeaderDialog whether a clicked widget is one of the four fields that lead
 * to the header dialog; the constructor gives those same four the hint and the hand cursor.
 */
#include "OrderHeaderPanel.h"

#include "model/Order.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace vesk {

namespace {

const QString kHeaderHint = QStringLiteral("Clique aqui para alterar a unidade, tipo de pedido ou condição. <F5>");

// Read-only with NoFocus, so a header field shows data but never takes typing or a tab stop. The
// fixed width keeps each grid column from growing with its text.
QLineEdit *fieldEdit(const QString &name, QWidget *parent, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(width);
    return e;
}

// The object name matches the member's name, so findChild with that name reaches the label.
ElidedLabel *namedLabel(const QString &name, QWidget *parent)
{
    auto *l = new ElidedLabel(parent);
    l->setObjectName(name);
    return l;
}

} // namespace

OrderHeaderPanel::OrderHeaderPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPedido"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    dbPedPal = fieldEdit(QStringLiteral("dbPedPal"), this, 110);
    dbDatIni = fieldEdit(QStringLiteral("dbDatIni"), this, 90);
    dbUniIdenti = fieldEdit(QStringLiteral("dbUniIdenti"), this, 150);
    dbPedTipPed = fieldEdit(QStringLiteral("dbPedTipPed"), this, 110);
    dbCpgIdenti = fieldEdit(QStringLiteral("dbCpgIdenti"), this, 60);
    dbPedCpgDescri = fieldEdit(QStringLiteral("dbPedCpgDescri"), this, 170);
    dbHorFat = fieldEdit(QStringLiteral("dbHorFat"), this, 60);
    // These four are the widgets opensHeaderDialog recognises; keep both lists in step, or a field
    // would look clickable and do nothing, or the reverse.
    for (QLineEdit *e : {dbUniIdenti, dbPedTipPed, dbCpgIdenti, dbPedCpgDescri}) {
        e->setToolTip(kHeaderHint);
        e->setCursor(Qt::PointingHandCursor);
    }
    btnCadPedido2 = new QPushButton(QStringLiteral("Alterar <F5>"), this);
    btnCadPedido2->setObjectName(QStringLiteral("btnCadPedido2"));
    btnCadPedido2->setToolTip(kHeaderHint);
    btnCadPedido2->setFocusPolicy(Qt::NoFocus);

    // Captions for columns 0 to 3. The payment term caption below spans columns 4 and 5, over the
    // code and description edits. Column 6, the button, has no caption, and "Fatura até:" sits at
    // column 7 over dbHorFat.
    const QString captions[] = {QStringLiteral("Pedido Número"), QStringLiteral("Data do pedido"), QStringLiteral("Unidade"),
                                QStringLiteral("Tipo de pedido")};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(captions[c], this), 0, c);
    grid->addWidget(new QLabel(QStringLiteral("Condição de pagamento"), this), 0, 4, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Fatura até:"), this), 0, 7);
    // Row 1 places the widgets from column 0 to 7 in this order, under the captions above, so
    // reordering the list misaligns captions and fields.
    int column = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{dbPedPal, dbDatIni, dbUniIdenti, dbPedTipPed, dbCpgIdenti,
                                                        dbPedCpgDescri, btnCadPedido2, dbHorFat})
        grid->addWidget(w, 1, column++);

    // Texts from data are cut to the room they have (whole in the tool
    // tip): a long store name never widens the window.
    dbPedCliDecri = namedLabel(QStringLiteral("dbPedCliDecri"), this);
    QFont bold = dbPedCliDecri->font();
    bold.setBold(true);
    dbPedCliDecri->setFont(bold);
    DBText1 = namedLabel(QStringLiteral("DBText1"), this);
    lblPedImp = namedLabel(QStringLiteral("lblPedImp"), this);
    lblPedExt = namedLabel(QStringLiteral("lblPedExt"), this);
    // A plain QLabel, not elided, and hidden from the start; nothing in this file shows it.
    lblSeparado = new QLabel(QStringLiteral("*PEDIDO SEPARADO"), this);
    lblSeparado->setObjectName(QStringLiteral("lblSeparado"));
    lblSeparado->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblSeparado->hide();
    lblKitPrePedido = namedLabel(QStringLiteral("lblKitPrePedido"), this);
    lblKitPrePedido->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    // Stays hidden until showKit is called with visible set to true.
    lblKitPrePedido->hide();
    auto *second = new QHBoxLayout;
    second->addWidget(dbPedCliDecri, 3);
    second->addSpacing(16);
    second->addWidget(new QLabel(QStringLiteral("Limite possível "), this));
    second->addWidget(DBText1);
    second->addSpacing(16);
    second->addWidget(lblPedImp);
    second->addWidget(lblPedExt);
    second->addWidget(lblSeparado);
    second->addWidget(lblKitPrePedido);
    second->addStretch(1);
    // The third row spans all nine columns. Column 8 takes the leftover width, so columns 0 to 7
    // keep the widths fixed above.
    grid->addLayout(second, 2, 0, 1, 9);
    grid->setColumnStretch(8, 1);
}

void OrderHeaderPanel::showOrder(const Order &o, double credit, const QString &importedText, const QString &externalText)
{
    dbPedPal->setText(o.PED_PEDPAL);
    // Only the first 19 characters are parsed as "yyyy-MM-dd HH:mm:ss". When they parse, the date
    // is shown as dd/MM/yyyy; otherwise the raw first 10 characters are shown, so a date-only or
    // odd value still shows something.
    const QDateTime started = QDateTime::fromString(o.PED_DATINI.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dbDatIni->setText(started.isValid() ? started.toString(QStringLiteral("dd/MM/yyyy")) : o.PED_DATINI.left(10));
    dbUniIdenti->setText(o.PED_UNI_DESRED);
    dbPedTipPed->setText(o.PED_TIPPED_DESRED);
    dbCpgIdenti->setText(o.PED_CPG_CODEXT);
    dbPedCpgDescri->setText(o.PED_CPG_DESCRI);
    dbHorFat->setText(o.PED_HORROT);
    dbPedCliDecri->setText(o.PED_CLI_DESCRI);
    // Brazilian format with two decimals: a credit of 1234.5 shows as "R$ 1.234,50".
    DBText1->setText(QStringLiteral("R$ ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(credit, 'f', 2));
    lblPedImp->setText(importedText);
    lblPedExt->setText(externalText);
}

void OrderHeaderPanel::showKit(const QString &text, bool visible)
{
    lblKitPrePedido->setText(text);
    lblKitPrePedido->setVisible(visible);
}

bool OrderHeaderPanel::opensHeaderDialog(const QObject *w) const
{
    // Compares pointers only; btnCadPedido2 is not among them.
    return w == dbUniIdenti || w == dbPedTipPed || w == dbCpgIdenti || w == dbPedCpgDescri;
}

} // namespace vesk
