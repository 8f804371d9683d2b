/*
 * Maintains the file layouts: a query page lists layouts and their fields in two read-only grids,
 * and an edit page holds a header panel, a field panel and a preview that draws each field as a
 * box, one line per record. All data comes from and goes back to the LayoutEditor in m_editor:
 * loadLayouts, showLayout, showFields and fillField push it into the widgets, while
 * headerFromScreen and fieldFromScreen read it back for saving. m_filling is raised while widgets
 * are filled by code, so change handlers do not count that as a user edit. A user edit calls
 * modified(), which enters editing mode and locks the grids and navigation until save or cancel.
 * The toolbar's insert, save and delete buttons act on whichever panel, header or field, setPanel
 * last chose from the focus.
 */
#include "UCadLayOut.h"

#include "LayoutModel.h"
#include "LeiautexCaption.h"
#include "RecordFormat.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk::leiautex {

namespace {

// Pixels per character column and per text line of the preview; the ruler and the boxes both use
// them, so changing one rescales the whole drawing.
constexpr int CellWidth = 9;
constexpr int RowHeight = 20;

QString yesNo(bool v)
{
    return v ? QStringLiteral("SIM") : QStringLiteral("NÃO");
}

// Colour of the kind cell in the layout grid; the two invoice kinds share green and any unknown
// kind is black.
QColor kindColour(const QString &kind)
{
    if (kind == FileKind::Orders) return Qt::magenta;
    if (kind == FileKind::PreInvoices) return Qt::blue;
    if (kind == FileKind::Invoices || kind == FileKind::InvoicesWithBatch) return QColor(0, 128, 0);
    if (kind == FileKind::Shortages) return Qt::red;
    return Qt::black;
}

// Colour of the role cell in the field grid; any role other than 0, 1, 2 or 9 is drawn black.
QColor roleColour(int role)
{
    switch (role) {
    case 0: return Qt::red;
    case 1: return QColor(0, 128, 0);
    case 2: return Qt::blue;
    case 9: return Qt::magenta;
    default: return Qt::black;
    }
}

// Linear search that returns the first matching name, or an empty string when no choice has the
// code, so an unknown code shows as a blank cell.
QString choiceName(const QList<Choice> &list, const QString &code)
{
    for (const Choice &c : list)
        if (c.code == code)
            return c.name;
    return QString();
}

// The blocker keeps clearing and refilling from emitting index-change signals. With blank set, an
// item with empty text and empty data comes first, so it is index 0 and "nothing chosen" can be
// selected and read back as an empty code.
void fillCombo(QComboBox *box, const QList<Choice> &list, bool blank)
{
    const QSignalBlocker block(box);
    box->clear();
    if (blank)
        box->addItem(QString(), QString());
    for (const Choice &c : list)
        box->addItem(c.name, c.code);
}

// Falls back to index 0 when the code is not found: on a combo filled with a blank item that
// clears the choice, otherwise it picks the first real entry.
void selectCode(QComboBox *box, const QString &code)
{
    const QSignalBlocker block(box);
    const int i = box->findData(code);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// Column boxes share the range 0 to 4096, the same ceiling the preview and the width handler cap
// columns to.
QSpinBox *columnBox(QWidget *parent, const QString &name)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, 4096);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------

LayoutPreview::LayoutPreview(QWidget *parent) : QWidget(parent)
{
    setFont(QFont(QStringLiteral("Monospace"), 8));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// Counts the ten-column ruler blocks from the highest last column of the fields that have a
// record, capped at 4096. Example: last column 57 gives 57/10 = 5, which is over 4, so 6 blocks;
// last column 123 gives 13 blocks; anything up to 49 gives the minimum of 6.
int LayoutPreview::blocks() const
{
    int last = 0;
    for (const EditedField &f : m_fields)
        if (f.record != 0)
            last = std::max(last, std::min(f.lastColumn, 4096));
    const int n = last / 10;
    return n > 4 ? n + 1 : 6;
}

// Copies the list, rebuilds the boxes and resizes to the new size hint so the enclosing scroll
// area picks up the new extent; current is the sequence drawn highlighted.
void LayoutPreview::setFields(const QList<EditedField> &fields, int current)
{
    m_fields = fields;
    m_current = current;
    layoutBoxes();
    updateGeometry();
    resize(sizeHint());
    update();
}

void LayoutPreview::layoutBoxes()
{
    m_boxes.clear();
    // A second ruler line, numbering the blocks, is added once there are seven or more blocks,
    // that is once a last column reaches 60.
    m_rulerLines = blocks() >= 7 ? 2 : 1;
    int line = -1;
    int lastRecord = INT_MIN;
    int x = 0;
    int inLine = 0;
    for (const EditedField &f : std::as_const(m_fields)) {
        if (f.record == 0)
            continue;
        if (f.record != lastRecord) {
            lastRecord = f.record;
            ++line;
            x = 0;
            inLine = 0;
        }
        const int width = std::clamp(f.width(), 1, 4096);
        Box b;
        // Lines start below the ruler lines with a 4-pixel gap; the box is 2 pixels short of a row
        // so boxes on adjacent lines do not touch.
        b.rect = QRect(x * CellWidth, (m_rulerLines + line) * RowHeight + 4, width * CellWidth, RowHeight - 2);
        b.sequence = f.sequence;
        // Shows the visual text, else the fixed data, else a dot, fitted to the field's width by
        // RecordFormat::renderFixed.
        const QString visual = f.visual.isEmpty() ? (f.fixed.isEmpty() ? QStringLiteral(".") : f.fixed) : f.visual;
        b.text = RecordFormat::renderFixed(visual, width);
        // The first box of a line is blue and the following ones alternate red and green, so
        // neighbouring fields stand apart.
        b.colour = inLine == 0 ? QColor(Qt::blue) : (inLine % 2 == 1 ? QColor(Qt::red) : QColor(0, 128, 0));
        m_boxes << b;
        x += width;
        ++inLine;
    }
}

// At least as wide as the ruler and as tall as the ruler lines, grown to contain every box, plus a
// small margin.
QSize LayoutPreview::sizeHint() const
{
    int right = blocks() * 10 * CellWidth;
    int bottom = m_rulerLines * RowHeight;
    for (const Box &b : m_boxes) {
        right = std::max(right, b.rect.right() + 1);
        bottom = std::max(bottom, b.rect.bottom() + 1);
    }
    return {right + 4, bottom + 6};
}

// The ruler is drawn on the last ruler line in ten-cell blocks alternating navy and yellow; each
// cell shows (c + 1) % 10, so every block reads 1234567890. With two ruler lines the top line
// carries the block index, so block 3 is labelled 3 above columns 31 to 40.
void LayoutPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const int n = blocks();
    for (int b = 0; b < n; ++b) {
        const bool navy = b % 2 == 0;
        const QRect r(b * 10 * CellWidth, (m_rulerLines - 1) * RowHeight, 10 * CellWidth, RowHeight);
        p.fillRect(r, navy ? QColor(0, 0, 128) : QColor(Qt::yellow));
        p.setPen(navy ? Qt::white : Qt::black);
        for (int c = 0; c < 10; ++c)
            p.drawText(QRect(r.left() + c * CellWidth, r.top(), CellWidth, RowHeight), Qt::AlignCenter, QString::number((c + 1) % 10));
        if (m_rulerLines == 2) {
            p.setPen(Qt::black);
            p.drawText(QRect(r.left(), 0, 10 * CellWidth, RowHeight), Qt::AlignCenter, QString::number(b));
        }
    }
    // The current field is filled yellow, and each character is centred in its own cell so it
    // lines up with the ruler column above it.
    for (const Box &b : std::as_const(m_boxes)) {
        p.fillRect(b.rect, b.sequence == m_current ? QColor(Qt::yellow) : QColor(Qt::white));
        p.setPen(b.colour);
        p.drawRect(b.rect.adjusted(0, 0, -1, -1));
        for (int c = 0; c < b.text.size(); ++c)
            p.drawText(QRect(b.rect.left() + c * CellWidth, b.rect.top(), CellWidth, b.rect.height()), Qt::AlignCenter,
                       QString(b.text[c]));
    }
}

// Reports the sequence of the first box under the cursor; clicks outside every box, or with no
// fieldClicked callback set, do nothing.
void LayoutPreview::mousePressEvent(QMouseEvent *event)
{
    for (const Box &b : std::as_const(m_boxes))
        if (b.rect.contains(event->position().toPoint()) && fieldClicked) {
            fieldClicked(b.sequence);
            return;
        }
}

// ---------------------------------------------------------------------------

TfrmCadLayOut::TfrmCadLayOut(QSqlDatabase db, Interaction &ui, QWidget *parent)
    : TfrmBase(parent), m_editor(std::make_unique<LayoutEditor>(db))
{
    setObjectName(QStringLiteral("frmCadLayOut"));
    setInteraction(&ui);
    // Widgets are only built here; they are filled by initialise(), which can fail.
    buildWidgets();
    setWindowTitle(LeiautexCaption::caption(QStringLiteral("Cadastro de lay-out's")));
}

TfrmCadLayOut::~TfrmCadLayOut() = default;

// The combos are filled before loadLayouts because fillHeader selects the kind by code in
// cbxTipArq. Separate try blocks let the message name which load failed, and false tells the
// caller the screen could not be opened. cbxTipDad gets a blank first item, which the field-choice
// handler relies on.
bool TfrmCadLayOut::initialise()
{
    try {
        fillCombo(cbxTipArq, m_editor->kinds(), false);
        fillCombo(cbxTipDad, m_editor->dataTypes(), true);
    } catch (const VeskError &e) {
        ui().error(QStringLiteral("Erro ao abrir tabelas auxiliares. \r\n") + FailureLog::shown(e));
        return false;
    }
    try {
        loadLayouts(0);
    } catch (const VeskError &e) {
        ui().error(QStringLiteral("Erro ao abrir tabela de lay-out´s. \r\n") + FailureLog::shown(e));
        return false;
    }
    return true;
}

void TfrmCadLayOut::buildWidgets()
{
    resize(1100, 720);
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(pnlConteudo);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages);
    pages->addTab(buildQueryPage(), QStringLiteral("Consulta"));
    pages->addTab(buildEditPage(), QStringLiteral("Cadastro"));
    // Switching tab redraws the preview from the current field list.
    connect(pages, &QTabWidget::currentChanged, this, [this](int) { updatePreview(); });
    // Application-wide focus tracking picks the panel the toolbar acts on; focus moving anywhere
    // outside both panels leaves the panel unchanged.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && pnlHeader->isAncestorOf(now))
            setPanel(Panel::Header);
        else if (now && pnlField->isAncestorOf(now))
            setPanel(Panel::Field);
    });
    // Starts on the header panel in browse mode; setPanel must run first because it refuses panel
    // changes while editing.
    setPanel(Panel::Header);
    setEditing(false);
}

QWidget *TfrmCadLayOut::buildQueryPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    // Seven columns, matching the seven labels and the seven cells loadLayouts writes per row.
    grdLayPar = new QTableWidget(0, 7, page);
    grdLayPar->setObjectName(QStringLiteral("grdLayPar"));
    grdLayPar->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Padrão"), QStringLiteral("Nome do lay-out"),
                                          QStringLiteral("Tipo"), QStringLiteral("Importaçao/Geraçao"), QStringLiteral("Ped."),
                                          QStringLiteral("Filiais")});
    grdLayPar->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdLayPar->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grdLayPar->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLayPar->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLayPar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLayPar->verticalHeader()->hide();
    v->addWidget(grdLayPar, 2);
    auto *under = new QHBoxLayout;
    lblCliDef = new QLabel(page);
    lblPasta = new QLabel(page);
    lblExpAut = new QLabel(page);
    under->addWidget(lblCliDef);
    under->addWidget(lblPasta, 1);
    under->addWidget(lblExpAut);
    v->addLayout(under);
    grdLayDet = new QTableWidget(0, 7, page);
    grdLayDet->setObjectName(QStringLiteral("grdLayDet"));
    grdLayDet->setHorizontalHeaderLabels({QStringLiteral("Reg."), QStringLiteral("Associado a"), QStringLiteral("Col.inicial"),
                                          QStringLiteral("Col.final"), QStringLiteral("Largura"), QStringLiteral("Descrição do campo"),
                                          QStringLiteral("Campo")});
    grdLayDet->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdLayDet->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    grdLayDet->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLayDet->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLayDet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLayDet->verticalHeader()->hide();
    v->addWidget(grdLayDet, 3);
    auto *under2 = new QHBoxLayout;
    lblTipo = new QLabel(page);
    lblFormat = new QLabel(page);
    lblFixo = new QLabel(page);
    lblVisual = new QLabel(page);
    for (QLabel *l : {lblTipo, lblFormat, lblFixo, lblVisual})
        under2->addWidget(l, 1);
    v->addLayout(under2);

    // Ignored while loadLayouts refills the grid. The row number is used directly as an index into
    // m_layouts, which holds because the grid is filled in list order and never sorted.
    connect(grdLayPar, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0 && row < m_layouts.size())
            showLayout(m_layouts[row].id);
    });
    // Same rule for fields: rows map one to one onto m_fields.
    connect(grdLayDet, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_filling || row < 0 || row >= m_fields.size())
            return;
        fillField(m_fields[row]);
    });
    for (QTableWidget *grid : {grdLayPar, grdLayDet}) {
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { pages->setCurrentIndex(1); });
        // Widget context makes Space act only while that grid itself has the focus.
        auto *space = new QShortcut(QKeySequence(Qt::Key_Space), grid, nullptr, nullptr, Qt::WidgetShortcut);
        connect(space, &QShortcut::activated, this, [this] { pages->setCurrentIndex(1); });
    }
    return page;
}

QWidget *TfrmCadLayOut::buildEditPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    auto *bar = new QToolBar(page);
    // Text-only tool buttons with a key shortcut; setPanel later rewrites the captions of the
    // insert, save and delete buttons.
    const auto button = [&](const QString &name, const QString &text, const QKeySequence &key) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(text);
        b->setShortcut(key);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    btnIncluir = button(QStringLiteral("btnIncluir"), QStringLiteral(" Incluir lay-out"), QKeySequence(QStringLiteral("Ctrl+I")));
    btnGravar = button(QStringLiteral("btnGravar"), QStringLiteral(" Gravar lay-out"), QKeySequence(QStringLiteral("Ctrl+G")));
    btnCancelar = button(QStringLiteral("btnCancelar"), QStringLiteral(" Cancelar digitação"), QKeySequence(QStringLiteral("Ctrl+C")));
    btnExcluir = button(QStringLiteral("btnExcluir"), QStringLiteral(" Excluir lay-out"), QKeySequence(QStringLiteral("Ctrl+X")));
    bar->addSeparator();
    btnPrimeiro = button(QStringLiteral("btnPrimeiro"), QStringLiteral(" Primeiro"), QKeySequence(QStringLiteral("Ctrl+P")));
    btnAnterior = button(QStringLiteral("btnAnterior"), QStringLiteral(" Anterior"), QKeySequence(QStringLiteral("Ctrl+A")));
    btnPosterior = button(QStringLiteral("btnPosterior"), QStringLiteral(" Posterior"), QKeySequence(QStringLiteral("Ctrl+O")));
    btnUltimo = button(QStringLiteral("btnUltimo"), QStringLiteral(" Ultimo"), QKeySequence(QStringLiteral("Ctrl+U")));
    v->addWidget(bar);

    pnlHeader = new QGroupBox(QStringLiteral("Lay-out"), page);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto *h = new QGridLayout(pnlHeader);
    edtCodigo = new QLineEdit(pnlHeader);
    edtCodigo->setReadOnly(true);
    cbxPadrao = new QComboBox(pnlHeader);
    // Index 1 means default: fillHeader and headerFromScreen both rely on this order.
    cbxPadrao->addItems({QStringLiteral("NÃO"), QStringLiteral("SIM")});
    edtDescri = new QLineEdit(pnlHeader);
    edtDescri->setMaxLength(50);
    edtCliDef = new QSpinBox(pnlHeader);
    edtCliDef->setRange(0, 999999999);
    cbxTipArq = new QComboBox(pnlHeader);
    edtConsul = new QLineEdit(pnlHeader);
    edtConsul->setReadOnly(true);
    edtInOut = new QLineEdit(pnlHeader);
    edtInOut->setReadOnly(true);
    edtSepDec = new QLineEdit(pnlHeader);
    edtSepDec->setMaxLength(1);
    edtSepDec->setMaximumWidth(40);
    // Accepts a single comma or point; the validator still leaves an empty field possible.
    edtSepDec->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[,.]")), edtSepDec));
    chkMulPed = new QCheckBox(QStringLiteral("pedidos"), pnlHeader);
    chkMulFil = new QCheckBox(QStringLiteral("filiais"), pnlHeader);
    chkExpAut = new QCheckBox(QStringLiteral("automática"), pnlHeader);
    chkIteZer = new QCheckBox(QStringLiteral("zerados"), pnlHeader);
    chkIteZer->setToolTip(QStringLiteral("Exporta os itens mesmo que faltas ou quantidade faturada seja maior que zero"));
    int col = 0;
    // Puts the caption on one grid row and the widget under it, then moves col right by the span;
    // col is reset to 0 before each new pair of rows.
    const auto put = [&](const QString &label, QWidget *w, int row, int span = 1) {
        h->addWidget(new QLabel(label, pnlHeader), row, col);
        h->addWidget(w, row + 1, col, 1, span);
        col += span;
    };
    put(QStringLiteral("Código"), edtCodigo, 0);
    put(QStringLiteral("Padrão"), cbxPadrao, 0);
    put(QStringLiteral("Descrição"), edtDescri, 0, 3);
    put(QStringLiteral("Cliente padrão"), edtCliDef, 0);
    col = 0;
    put(QStringLiteral("Tipo de arquivo"), cbxTipArq, 2, 2);
    put(QStringLiteral("Consulta"), edtConsul, 2);
    put(QStringLiteral("Importação/Geração"), edtInOut, 2);
    put(QStringLiteral("Separador decimal"), edtSepDec, 2);
    auto *split = new QGroupBox(QStringLiteral("----- Separar por -----"), pnlHeader);
    auto *sl = new QHBoxLayout(split);
    sl->addWidget(chkMulPed);
    sl->addWidget(chkMulFil);
    // These group boxes start where the second row of puts ended and span both of its grid rows.
    h->addWidget(split, 2, col, 2, 1);
    auto *gen = new QGroupBox(QStringLiteral("Geração"), pnlHeader);
    auto *gl = new QHBoxLayout(gen);
    gl->addWidget(chkExpAut);
    h->addWidget(gen, 2, col + 1, 2, 1);
    auto *zero = new QGroupBox(QStringLiteral("Exp. itens"), pnlHeader);
    auto *zl = new QHBoxLayout(zero);
    zl->addWidget(chkIteZer);
    h->addWidget(zero, 2, col + 2, 2, 1);
    v->addWidget(pnlHeader);

    pnlField = new QGroupBox(QStringLiteral("Campo"), page);
    pnlField->setObjectName(QStringLiteral("pnlField"));
    auto *f = new QGridLayout(pnlField);
    edtSequen = new QLineEdit(pnlField);
    edtSequen->setReadOnly(true);
    edtSequen->setMaximumWidth(60);
    edtRegist = new QSpinBox(pnlField);
    // Record numbers range from -1 to 99.
    edtRegist->setRange(-1, 99);
    cbxRegAss = new QComboBox(pnlField);
    edtColIni = columnBox(pnlField, QStringLiteral("edtColIni"));
    edtColFim = columnBox(pnlField, QStringLiteral("edtColFim"));
    edtLargura = columnBox(pnlField, QStringLiteral("edtLargura"));
    edtDadFix = new QLineEdit(pnlField);
    edtDadFix->setMaxLength(50);
    edtVisual = new QLineEdit(pnlField);
    edtVisual->setMaxLength(100);
    edtFuncao = new QLineEdit(pnlField);
    edtFuncao->setMaxLength(50);
    cbxCamGra = new QComboBox(pnlField);
    edtTabela = new QLineEdit(pnlField);
    edtTabela->setReadOnly(true);
    cbxTipDad = new QComboBox(pnlField);
    cbxTipFor = new QComboBox(pnlField);
    edtMascara = new QLineEdit(pnlField);
    edtMascara->setReadOnly(true);
    edtOperac = new QLineEdit(pnlField);
    edtOperac->setReadOnly(true);
    edtFator = new QLineEdit(pnlField);
    edtFator->setReadOnly(true);
    col = 0;
    const auto putField = [&](const QString &label, QWidget *w, int row, int span = 1) {
        f->addWidget(new QLabel(label, pnlField), row, col);
        f->addWidget(w, row + 1, col, 1, span);
        col += span;
    };
    putField(QStringLiteral("Seq."), edtSequen, 0);
    putField(QStringLiteral("Registro"), edtRegist, 0);
    putField(QStringLiteral("Associado a"), cbxRegAss, 0, 2);
    putField(QStringLiteral("Col.inicial"), edtColIni, 0);
    putField(QStringLiteral("Col.final"), edtColFim, 0);
    putField(QStringLiteral("Largura"), edtLargura, 0);
    putField(QStringLiteral("Dado fixo"), edtDadFix, 0, 2);
    col = 0;
    putField(QStringLiteral("Visual"), edtVisual, 2, 3);
    putField(QStringLiteral("Comentário"), edtFuncao, 2, 3);
    putField(QStringLiteral("Campo a gravar"), cbxCamGra, 2, 2);
    putField(QStringLiteral("Tabela"), edtTabela, 2);
    col = 0;
    putField(QStringLiteral("Tipo de dado"), cbxTipDad, 4, 2);
    putField(QStringLiteral("Tipo de formatação"), cbxTipFor, 4, 3);
    putField(QStringLiteral("Máscara"), edtMascara, 4);
    putField(QStringLiteral("Oper."), edtOperac, 4);
    putField(QStringLiteral("Fator"), edtFator, 4);
    v->addWidget(pnlField);

    // Names as the screen's controls are known (and found by tests).
    const std::pair<QWidget *, const char *> names[] = {
        {edtCodigo, "edtCodigo"}, {cbxPadrao, "cbxPadrao"}, {edtDescri, "edtDescri"}, {edtCliDef, "edtCliDef"},
        {cbxTipArq, "cbxTipArq"}, {edtConsul, "edtConsul"}, {edtInOut, "edtInOut"}, {edtSepDec, "edtSepDec"},
        {chkMulPed, "chkMulPed"}, {chkMulFil, "chkMulFil"}, {chkExpAut, "chkExpAut"}, {chkIteZer, "chkIteZer"},
        {edtSequen, "edtSequen"}, {edtRegist, "edtRegist"}, {cbxRegAss, "cbxRegAss"}, {edtDadFix, "edtDadFix"},
        {edtVisual, "edtVisual"}, {edtFuncao, "edtFuncao"}, {cbxCamGra, "cbxCamGra"}, {edtTabela, "edtTabela"},
        {cbxTipDad, "cbxTipDad"}, {cbxTipFor, "cbxTipFor"}, {edtMascara, "edtMascara"}, {edtOperac, "edtOperac"},
        {edtFator, "edtFator"}};
    for (const auto &[w, name] : names)
        w->setObjectName(QString::fromLatin1(name));

    // The scroll area takes ownership of the preview and scrolls it once setFields resizes it
    // beyond the view.
    preview = new LayoutPreview;
    preview->setObjectName(QStringLiteral("preview"));
    auto *scroll = new QScrollArea(page);
    scroll->setWidget(preview);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(scroll, 1);
    // Loads the clicked box's field into the field panel; the grid's current row is not moved. The
    // loop does not stop, so with duplicate sequences the last match wins.
    preview->fieldClicked = [this](int sequence) {
        for (const EditedField &fld : std::as_const(m_fields))
            if (fld.sequence == sequence)
                fillField(fld);
    };

    connect(btnIncluir, &QToolButton::clicked, this, &TfrmCadLayOut::insertPressed);
    connect(btnGravar, &QToolButton::clicked, this, &TfrmCadLayOut::savePressed);
    connect(btnCancelar, &QToolButton::clicked, this, &TfrmCadLayOut::cancelPressed);
    connect(btnExcluir, &QToolButton::clicked, this, &TfrmCadLayOut::deletePressed);
    // First and last jump to the ends; previous and next step by one and stop at the ends.
    connect(btnPrimeiro, &QToolButton::clicked, this, [this] { moveField(-1, true); });
    connect(btnAnterior, &QToolButton::clicked, this, [this] { moveField(-1, false); });
    connect(btnPosterior, &QToolButton::clicked, this, [this] { moveField(1, false); });
    connect(btnUltimo, &QToolButton::clicked, this, [this] { moveField(1, true); });

    // textEdited and activated fire only on user action, so filling by code does not trigger them;
    // toggled and valueChanged also fire on code changes, which modified() ignores while m_filling
    // is set.
    for (QLineEdit *e : {edtDescri, edtSepDec, edtVisual, edtFuncao})
        connect(e, &QLineEdit::textEdited, this, &TfrmCadLayOut::modified);
    for (QCheckBox *c : {chkExpAut, chkIteZer})
        connect(c, &QCheckBox::toggled, this, &TfrmCadLayOut::modified);
    connect(cbxPadrao, &QComboBox::activated, this, &TfrmCadLayOut::modified);
    connect(edtCliDef, &QSpinBox::valueChanged, this, &TfrmCadLayOut::modified);
    // A new kind refills the roles and resets the direction-dependent controls before the screen
    // is marked modified.
    connect(cbxTipArq, &QComboBox::activated, this, [this] {
        kindChosen();
        modified();
    });
    // "pedidos" and "filiais" exclude each other.
    connect(chkMulPed, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        if (on)
            chkMulFil->setChecked(false);
        chkMulFil->setEnabled(!on && edtInOut->property("code").toString() == Direction::Export);
        modified();
    });
    connect(chkMulFil, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        if (on)
            chkMulPed->setChecked(false);
        chkMulPed->setEnabled(!on && edtInOut->property("code").toString() == Direction::Export);
        modified();
    });
    connect(edtRegist, &QSpinBox::valueChanged, this, &TfrmCadLayOut::modified);
    connect(cbxRegAss, &QComboBox::activated, this, [this] {
        roleChosen();
        modified();
    });
    // The blockers stop the other two boxes' handlers from feeding back. Example: first 10 and
    // last 15 give width 6; raising first to 20 pushes last to 20 and width to 1. On a new field
    // last always follows first.
    connect(edtColIni, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling)
            return;
        const QSignalBlocker b1(edtColFim), b2(edtLargura);
        // While a new field is typed its last column follows the first.
        if (m_newField || edtColFim->value() < v)
            edtColFim->setValue(v);
        edtLargura->setValue(edtColFim->value() - v + 1);
        modified();
    });
    // Width is last minus first plus one, never below 0: first 10 and last 8 show width 0.
    connect(edtColFim, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_filling)
            return;
        const QSignalBlocker b(edtLargura);
        edtLargura->setValue(std::max(v - edtColIni->value() + 1, 0));
        modified();
    });
    // Last column becomes first plus width minus one, with a width of at least 1 and a cap of
    // 4096: first 10 and width 5 give 14, width 0 gives 10.
    connect(edtLargura, &QSpinBox::valueChanged, this, [this](int w) {
        if (m_filling)
            return;
        const QSignalBlocker b(edtColFim);
        edtColFim->setValue(std::min(edtColIni->value() + std::max(w, 1) - 1, 4096));
        modified();
    });
    // Typed fixed data is copied into the visual text. A non-blank fixed value disables the field
    // choice, and data type and format stay enabled only for blank fixed data on export layouts.
    connect(edtDadFix, &QLineEdit::textEdited, this, [this](const QString &text) {
        edtVisual->setText(text);
        const bool free = text.trimmed().isEmpty();
        cbxCamGra->setEnabled(free);
        cbxTipDad->setEnabled(free && edtInOut->property("code").toString() == Direction::Export);
        cbxTipFor->setEnabled(free && edtInOut->property("code").toString() == Direction::Export);
        modified();
    });
    // Looks the chosen column up in the catalogue for the current kind and role, shows its table
    // and preselects its data type. When the entry has no type, item 1 is taken because item 0 of
    // cbxTipDad is the blank entry added in initialise. The formats are then refilled for that
    // type.
    connect(cbxCamGra, &QComboBox::activated, this, [this] {
        const QString code = cbxCamGra->currentData().toString();
        for (const Choice &c : m_editor->catalogue(m_layout.kind, cbxRegAss->currentData().toInt()))
            if (c.code == code) {
                edtTabela->setText(c.extra);
                selectCode(cbxTipDad, c.extra3.isEmpty() ? cbxTipDad->itemData(1).toString() : c.extra3);
                dataTypeChosen();
            }
        modified();
    });
    connect(cbxTipDad, &QComboBox::activated, this, [this] {
        dataTypeChosen();
        modified();
    });
    connect(cbxTipFor, &QComboBox::activated, this, [this] {
        formatChosen();
        modified();
    });
    return page;
}

// The grid is refilled under m_filling so selecting rows does not load each layout. The row whose
// id equals select is chosen, else the first row. With no layouts the grid is emptied and the
// previous m_layout stays as it was.
void TfrmCadLayOut::loadLayouts(int select)
{
    m_filling = true;
    m_layouts = m_editor->layouts();
    const QList<Choice> kinds = m_editor->kinds();
    grdLayPar->setRowCount(0);
    int selectRow = 0;
    for (int r = 0; r < m_layouts.size(); ++r) {
        const EditedLayout &l = m_layouts[r];
        grdLayPar->insertRow(r);
        const QStringList cells{QString::number(l.id), yesNo(l.isDefault), l.description, choiceName(kinds, l.kind),
                                l.direction == Direction::Export ? QStringLiteral("Geração") : QStringLiteral("Importação"),
                                yesNo(l.splitByDocument), yesNo(l.splitByStore)};
        for (int c = 0; c < cells.size(); ++c)
            grdLayPar->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The default column is green when the layout is the default, red otherwise.
        grdLayPar->item(r, 1)->setForeground(l.isDefault ? QColor(0, 128, 0) : QColor(Qt::red));
        grdLayPar->item(r, 3)->setForeground(kindColour(l.kind));
        if (l.id == select)
            selectRow = r;
    }
    m_filling = false;
    if (!m_layouts.isEmpty()) {
        grdLayPar->setCurrentCell(selectRow, 0);
        showLayout(m_layouts[selectRow].id);
    }
}

// Reloads the layout from the editor by id instead of using the grid's copy, so the screen shows
// what is stored, then lists its fields with the first selected.
void TfrmCadLayOut::showLayout(int id)
{
    m_layout = m_editor->layout(id);
    fillHeader(m_layout);
    lblCliDef->setText(QStringLiteral("Cliente padrao: %1").arg(m_layout.defaultClient));
    lblPasta->setText(QStringLiteral("Pasta : ") + m_layout.folder);
    lblExpAut->setText(m_layout.autoExport ? QStringLiteral("AUTOMÁTICO") : QStringLiteral("MANUAL"));
    lblExpAut->setStyleSheet(m_layout.autoExport ? QStringLiteral("color: red;") : QString());
    showFields(0);
}

// Column names and descriptions come from the catalogue fetched for an empty kind and Role::Item;
// if a code appears twice the last entry wins, and fixed data replaces the description. The row
// with selectSequence is selected, else the first; an empty list clears the field panel through a
// default field.
void TfrmCadLayOut::showFields(int selectSequence)
{
    m_filling = true;
    m_fields = m_editor->fields(m_layout.id);
    const QList<Choice> roles = m_editor->roles(QString());
    const QList<Choice> catalogue = m_editor->catalogue(QString(), Role::Item);
    grdLayDet->setRowCount(0);
    int selectRow = 0;
    for (int r = 0; r < m_fields.size(); ++r) {
        const EditedField &f = m_fields[r];
        grdLayDet->insertRow(r);
        QString description, column;
        for (const Choice &c : catalogue)
            if (c.code == f.field) {
                column = c.name;
                description = c.description;
            }
        if (!f.fixed.isEmpty())
            description = QStringLiteral("Dado fixo \"%1\"").arg(f.fixed);
        const QStringList cells{QString::number(f.record), choiceName(roles, QString::number(f.role)), QString::number(f.firstColumn),
                                QString::number(f.lastColumn), QString::number(f.width()), description, column};
        for (int c = 0; c < cells.size(); ++c)
            grdLayDet->setItem(r, c, new QTableWidgetItem(cells[c]));
        grdLayDet->item(r, 1)->setForeground(roleColour(f.role));
        if (f.sequence == selectSequence)
            selectRow = r;
    }
    m_filling = false;
    if (!m_fields.isEmpty()) {
        grdLayDet->setCurrentCell(selectRow, 0);
        fillField(m_fields[selectRow]);
    } else {
        fillField(EditedField());
    }
    updatePreview();
}

void TfrmCadLayOut::fillHeader(const EditedLayout &l)
{
    m_filling = true;
    // A layout with id 0, not yet saved, shows an empty code.
    edtCodigo->setText(l.id ? QString::number(l.id) : QString());
    cbxPadrao->setCurrentIndex(l.isDefault ? 1 : 0);
    edtDescri->setText(l.description);
    edtCliDef->setValue(l.defaultClient);
    selectCode(cbxTipArq, l.kind);
    edtConsul->setText(l.source);
    // The direction code is kept as a property because the line edit only shows a caption; the
    // checkbox handlers and headerFromScreen read it back from here.
    edtInOut->setProperty("code", l.direction);
    edtInOut->setText(l.direction == Direction::Export ? QStringLiteral("Geração") : QStringLiteral("Importação"));
    edtSepDec->setText(l.separator);
    chkMulPed->setChecked(l.splitByDocument);
    chkMulFil->setChecked(l.splitByStore);
    chkExpAut->setChecked(l.autoExport);
    chkIteZer->setChecked(l.exportZeroItems);
    const bool exporting = l.direction == Direction::Export;
    for (QWidget *w : {static_cast<QWidget *>(edtSepDec), static_cast<QWidget *>(chkExpAut), static_cast<QWidget *>(chkIteZer)})
        w->setEnabled(exporting);
    // Each split box is enabled only on export layouts and only while the other split is off,
    // matching the mutual exclusion of their handlers.
    chkMulPed->setEnabled(exporting && !l.splitByStore);
    chkMulFil->setEnabled(exporting && !l.splitByDocument);
    // The role combo depends on the kind, so it is refilled here with no blank item; fillField
    // then selects the field's role in it.
    fillCombo(cbxRegAss, m_editor->roles(l.kind), false);
    m_filling = false;
}

// Order matters: the column combo is filled for the layout's kind and the field's role before its
// code is selected, and the data type is selected before its formats are filled, after which
// formatChosen fills mask, operation and factor. The field is kept in m_field so fieldFromScreen
// keeps the members that have no widget.
void TfrmCadLayOut::fillField(const EditedField &f)
{
    m_filling = true;
    m_field = f;
    edtSequen->setText(f.sequence ? QString::number(f.sequence) : QString());
    edtRegist->setValue(f.record);
    selectCode(cbxRegAss, QString::number(f.role));
    edtColIni->setValue(f.firstColumn);
    edtColFim->setValue(f.lastColumn);
    // Width is shown as at least 0 when the last column lies before the first.
    edtLargura->setValue(std::max(f.width(), 0));
    edtDadFix->setText(f.fixed);
    edtVisual->setText(f.visual);
    edtFuncao->setText(f.comment);
    fillCombo(cbxCamGra, m_editor->catalogue(m_layout.kind, f.role), true);
    selectCode(cbxCamGra, f.field);
    edtTabela->clear();
    for (const Choice &c : m_editor->catalogue(m_layout.kind, f.role))
        if (c.code == f.field)
            edtTabela->setText(c.extra);
    selectCode(cbxTipDad, f.dataType);
    fillCombo(cbxTipFor, m_editor->formats(f.dataType), true);
    selectCode(cbxTipFor, f.format);
    formatChosen();
    const QString typeName = cbxTipDad->currentText();
    lblTipo->setText(QStringLiteral("Tipo: ") + typeName);
    // The type label gets a colour per data type code; any other code is black.
    const QString typeColour = f.dataType == QLatin1String("10") ? QStringLiteral("green")
        : f.dataType == QLatin1String("20") ? QStringLiteral("magenta")
        : f.dataType == QLatin1String("30") ? QStringLiteral("red")
        : f.dataType == QLatin1String("40") ? QStringLiteral("blue") : QStringLiteral("black");
    lblTipo->setStyleSheet(QStringLiteral("color: ") + typeColour + u';');
    lblFormat->setText(QStringLiteral("Formatação: ") + cbxTipFor->currentText());
    lblFixo->setText(QStringLiteral("Fixo: ") + f.fixed);
    lblVisual->setText(QStringLiteral("Visual: ") + f.visual);
    const bool exporting = m_layout.direction == Direction::Export;
    const bool free = f.fixed.trimmed().isEmpty();
    cbxCamGra->setEnabled(free);
    cbxTipDad->setEnabled(free && exporting);
    cbxTipFor->setEnabled(free && exporting);
    m_filling = false;
    // The preview is redrawn after m_filling is cleared, with this field's sequence highlighted.
    preview->setFields(m_fields, f.sequence);
}

// Starts from m_layout so members without a widget, such as the id, carry over into the saved
// record.
EditedLayout TfrmCadLayOut::headerFromScreen() const
{
    EditedLayout l = m_layout;
    l.isDefault = cbxPadrao->currentIndex() == 1;
    l.description = edtDescri->text();
    l.defaultClient = edtCliDef->value();
    l.kind = cbxTipArq->currentData().toString();
    l.source = edtConsul->text();
    l.direction = edtInOut->property("code").toString();
    l.separator = edtSepDec->text();
    l.splitByDocument = chkMulPed->isChecked();
    l.splitByStore = chkMulFil->isChecked();
    l.autoExport = chkExpAut->isChecked();
    l.exportZeroItems = chkIteZer->isChecked();
    return l;
}

// Starts from m_field so the sequence and any member without a widget carry over.
EditedField TfrmCadLayOut::fieldFromScreen() const
{
    EditedField f = m_field;
    f.record = edtRegist->value();
    f.role = cbxRegAss->currentData().toInt();
    f.firstColumn = edtColIni->value();
    f.lastColumn = edtColFim->value();
    f.fixed = edtDadFix->text();
    f.visual = edtVisual->text();
    f.comment = edtFuncao->text();
    f.field = cbxCamGra->currentData().toString();
    f.dataType = cbxTipDad->currentData().toString();
    f.format = cbxTipFor->currentData().toString();
    return f;
}

// Fills the source query and direction from the chosen kind's entry. The direction number is
// parsed and written with no decimals, so a stored 1.00 compares as 1; an empty value means
// import. Non-export kinds clear both split boxes, and export-only controls are enabled to match.
// m_layout.kind is set so later catalogue lookups use the new kind, and the roles are refilled.
void TfrmCadLayOut::kindChosen()
{
    const QString kind = cbxTipArq->currentData().toString();
    for (const Choice &c : m_editor->kinds())
        if (c.code == kind) {
            edtConsul->setText(c.extra);
            const QString direction = c.extra3.isEmpty() ? Direction::Import : QString::number(c.extra3.toDouble(), 'f', 0);
            edtInOut->setProperty("code", direction);
            edtInOut->setText(direction == Direction::Export ? QStringLiteral("Geração") : QStringLiteral("Importação"));
            const bool exporting = direction == Direction::Export;
            if (!exporting) {
                chkMulPed->setChecked(false);
                chkMulFil->setChecked(false);
            }
            for (QWidget *w : {static_cast<QWidget *>(edtSepDec), static_cast<QWidget *>(chkExpAut), static_cast<QWidget *>(chkIteZer),
                               static_cast<QWidget *>(chkMulPed), static_cast<QWidget *>(chkMulFil)})
                w->setEnabled(exporting);
        }
    m_layout.kind = kind;
    fillCombo(cbxRegAss, m_editor->roles(kind), false);
}

// Refills the column choices for the new role and keeps the earlier column if the new list has it;
// otherwise the blank item is selected.
void TfrmCadLayOut::roleChosen()
{
    const int role = cbxRegAss->currentData().toInt();
    const QString keep = cbxCamGra->currentData().toString();
    fillCombo(cbxCamGra, m_editor->catalogue(m_layout.kind, role), true);
    selectCode(cbxCamGra, keep);
}

// The format list depends on the data type, so a type change refills it and then refreshes the
// format details.
void TfrmCadLayOut::dataTypeChosen()
{
    fillCombo(cbxTipFor, m_editor->formats(cbxTipDad->currentData().toString()), true);
    formatChosen();
}

// All three detail boxes are cleared first, so they stay empty when no format of the current type
// matches.
void TfrmCadLayOut::formatChosen()
{
    const QString code = cbxTipFor->currentData().toString();
    edtMascara->clear();
    edtOperac->clear();
    edtFator->clear();
    for (const Choice &c : m_editor->formats(cbxTipDad->currentData().toString()))
        if (c.code == code) {
            edtMascara->setText(c.extra);
            edtOperac->setText(c.extra2);
            edtFator->setText(c.extra3);
        }
}

// While editing, a change to the other panel is refused, so the save button keeps acting on the
// panel being edited. The captions follow the panel.
void TfrmCadLayOut::setPanel(Panel p)
{
    if (m_editing && p != m_panel)
        return;
    m_panel = p;
    const bool header = p == Panel::Header;
    btnIncluir->setText(header ? QStringLiteral(" Incluir lay-out") : QStringLiteral(" Incluir detalhe"));
    btnGravar->setText(header ? QStringLiteral(" Gravar lay-out") : QStringLiteral(" Gravar detalhe"));
    btnExcluir->setText(header ? QStringLiteral(" Excluir lay-out") : QStringLiteral(" Excluir detalhe"));
    // The panel without the focus is silver; its disabled captions stay legible.
    const QString silver = QStringLiteral("QGroupBox { background: silver; } *:disabled { color: #606060; }");
    pnlHeader->setStyleSheet(header ? QString() : silver);
    pnlField->setStyleSheet(header ? silver : QString());
}

// In editing mode only save and cancel work and both grids are disabled, so the selection cannot
// change under unsaved edits.
void TfrmCadLayOut::setEditing(bool editing)
{
    m_editing = editing;
    for (QToolButton *b : {btnIncluir, btnExcluir, btnPrimeiro, btnAnterior, btnPosterior, btnUltimo})
        b->setEnabled(!editing);
    btnGravar->setEnabled(editing);
    btnCancelar->setEnabled(editing);
    grdLayPar->setEnabled(!editing);
    grdLayDet->setEnabled(!editing);
}

void TfrmCadLayOut::modified()
{
    if (!m_filling)
        setEditing(true);
}

void TfrmCadLayOut::updatePreview()
{
    preview->setFields(m_fields, m_field.sequence);
}

// Example with 5 fields: from row 3 a step of 1 goes to 4, from row 4 it stays at 4, and a jump to
// the start goes to 0; with no current row (-1) a step of 1 lands on row 0.
void TfrmCadLayOut::moveField(int step, bool toEnd)
{
    if (m_fields.isEmpty())
        return;
    int row = grdLayDet->currentRow();
    row = toEnd ? (step < 0 ? 0 : int(m_fields.size()) - 1) : std::clamp(row + step, 0, int(m_fields.size()) - 1);
    grdLayDet->setCurrentCell(row, 0);
    fillField(m_fields[row]);
}

// A new layout takes the first kind, and kindChosen fills its source, direction and roles. The
// field list is emptied because the layout has no id yet. setPanel runs before setEditing since
// panel changes are refused once editing.
void TfrmCadLayOut::newLayout()
{
    pages->setCurrentIndex(1);
    EditedLayout l;
    l.kind = cbxTipArq->itemData(0).toString();
    m_layout = l;
    fillHeader(l);
    kindChosen();
    m_fields.clear();
    grdLayDet->setRowCount(0);
    fillField(EditedField());
    setPanel(Panel::Header);
    setEditing(true);
    edtDescri->setFocus();
}

// An id of 0 is treated as failure with the error text shown; on success the list is reloaded with
// the saved layout selected.
bool TfrmCadLayOut::saveLayout()
{
    QString error;
    const int id = m_editor->saveLayout(headerFromScreen(), &error);
    if (id == 0) {
        ui().error(error);
        return false;
    }
    setEditing(false);
    loadLayouts(id);
    return true;
}

// Fields can only be added to a saved layout. A new field copies the current row's record, role
// and data type and starts right after its last column: after a field ending at 20 the new one
// starts and ends at 21. m_newField makes the last column follow the first while typing.
void TfrmCadLayOut::newField()
{
    if (m_layout.id == 0)
        return;
    EditedField f;
    const int row = grdLayDet->currentRow();
    if (row >= 0 && row < m_fields.size()) {
        const EditedField &after = m_fields[row];
        f.record = after.record;
        f.role = after.role;
        f.dataType = after.dataType;
        f.firstColumn = after.lastColumn + 1;
        f.lastColumn = f.firstColumn;
    }
    m_newField = true;
    fillField(f);
    setPanel(Panel::Field);
    setEditing(true);
    edtRegist->setFocus();
}

// A sequence of 0 is treated as failure. On success the fields are reloaded with the saved one
// selected, then every warning the editor reports for the layout is shown.
bool TfrmCadLayOut::saveField()
{
    QString error;
    const int sequence = m_editor->saveField(m_layout, fieldFromScreen(), &error);
    if (sequence == 0) {
        ui().error(error);
        return false;
    }
    m_newField = false;
    setEditing(false);
    showFields(sequence);
    for (const QString &w : m_editor->warnings(m_layout.id))
        ui().error(w);
    return true;
}

// Needs a saved field and a confirmed question; after deletion the fields are reloaded from the
// first and the editor's warnings are shown.
void TfrmCadLayOut::deleteField()
{
    if (m_field.sequence == 0 || !ui().question(QStringLiteral("Confirma exclusão do registro?"), false))
        return;
    QString error;
    if (!m_editor->deleteField(m_layout.id, m_field.sequence, &error)) {
        ui().error(error);
        return;
    }
    showFields(0);
    for (const QString &w : m_editor->warnings(m_layout.id))
        ui().error(w);
}

// Deleting is allowed only from the edit page; on success the list is reloaded with the first
// layout selected.
void TfrmCadLayOut::deleteLayout()
{
    if (pages->currentIndex() != 1) {
        ui().error(QStringLiteral("Vá para a página de cadastro para realizar esta operação."));
        return;
    }
    QString error;
    if (!m_editor->deleteLayout(m_layout.id, &error)) {
        ui().error(error);
        return;
    }
    loadLayouts(0);
}

// Insert acts on the panel chosen by setPanel: header means layout, otherwise field.
void TfrmCadLayOut::insertPressed()
{
    if (m_panel == Panel::Header)
        newLayout();
    else
        newField();
}

void TfrmCadLayOut::savePressed()
{
    if (m_panel == Panel::Header)
        saveLayout();
    else
        saveField();
}

// Unsaved values are dropped by reloading from the editor; a layout never saved (id 0) has nothing
// to reload, so the whole list is loaded again.
void TfrmCadLayOut::cancelPressed()
{
    m_newField = false;
    setEditing(false);
    if (m_layout.id)
        showLayout(m_layout.id);
    else
        loadLayouts(0);
}

// Delete follows the same panel rule as insert and save.
void TfrmCadLayOut::deletePressed()
{
    if (m_panel == Panel::Header)
        deleteLayout();
    else
        deleteField();
}

} // namespace vesk::leiautex
