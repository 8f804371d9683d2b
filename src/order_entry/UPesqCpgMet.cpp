/*
 * Shows the order engine's diagnostic lists and rule logs on one tab each, in a read-only tabbed
 * window. tabs() fixes the captions and sources, and the tab order equals the order of that
 * vector. The constructor builds a grid with an empty RecordTableModel, or a fixed-pitch text box
 * for log entries. The data is read from OrderDiagnostics only on the first show.
 */
#include "UPesqCpgMet.h"

#include "common/Interaction.h"
#include "OrderDiagnostics.h"
#include "common/ui/RecordTableModel.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk {

const std::vector<TfrmPesqCpgMet::Tab> &TfrmPesqCpgMet::tabs()
{
    // load() finds each tab's widget by its index in this vector, so the entries and the tabs must
    // stay in the same order.
    static const std::vector<Tab> list = {
        {"Métodos validos", "qryMetDes", false},
        {"Log dos métodos", "methods", true},
        {"Condições válidas", "qryCliCpg", false},
        {"Log das condições", "paymentTerms", true},
        {"Itens do Pedido", "qryItePed", false},
        {"Descontos aplicados", "qryIteMds", false},
        {"Kits", "qryKitCab", false},
        {"Clientes do Kit", "qryKitCli", false},
        {"Vigência Desconto", "qryVigDes", false},
        {"Promoção", "qryDesPro", false},
        {"Condições do Kit", "qryKitCpg", false},
        {"Produtos do Kit", "qryKitPro", false},
    };
    return list;
}

TfrmPesqCpgMet::TfrmPesqCpgMet(const OrderDiagnostics &diagnostics, QWidget *parent)
    : TfrmBase(parent), m_diagnostics(diagnostics)
{
    setObjectName(QStringLiteral("frmPesqCpgMet"));
    setWindowTitle(QStringLiteral("Inf. sobre métodos de desconto"));
    resize(900, 560);

    auto *layout = new QVBoxLayout(pnlConteudo);
    pgcPrincipal = new QTabWidget(pnlConteudo);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    layout->addWidget(pgcPrincipal);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const Tab &tab : tabs()) {
        const QString caption = QString::fromUtf8(tab.caption);
        if (tab.log) {
            auto *memo = new QPlainTextEdit(pgcPrincipal);
            memo->setReadOnly(true);
            memo->setFont(fixed);
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            (QLatin1String(tab.source) == QLatin1String("methods") ? mmoLogMetodos : mmoLogCondicoes) = memo;
            pgcPrincipal->addTab(memo, caption);
            continue;
        }
        auto *view = new QTableView(pgcPrincipal);
        // Drops the three-letter prefix of the source, so "qryMetDes" gives the grid the name
        // "grdMetDes".
        view->setObjectName(QStringLiteral("grd") + QString::fromLatin1(tab.source).mid(3));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        // The view is the model's parent, so the model lives as long as its tab.
        view->setModel(new RecordTableModel(view));
        pgcPrincipal->addTab(view, caption);
    }
}

QTableView *TfrmPesqCpgMet::grid(int tab) const
{
    // qobject_cast returns null for the log tabs' text boxes and for an index with no tab.
    return qobject_cast<QTableView *>(pgcPrincipal->widget(tab));
}

void TfrmPesqCpgMet::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Loads only on the first show. Showing the window again does not refresh the data.
    if (!m_loaded) {
        m_loaded = true;
        load();
    }
}

void TfrmPesqCpgMet::load()
{
    for (int i = 0; i < int(tabs().size()); ++i) {
        const Tab &tab = tabs()[std::size_t(i)];
        const QString source = QString::fromLatin1(tab.source);
        try {
            if (tab.log) {
                // Each log entry becomes one line of the text box.
                static_cast<QPlainTextEdit *>(pgcPrincipal->widget(i))->setPlainText(m_diagnostics.log(source).join(u'\n'));
                continue;
            }
            const DiagnosticList list = m_diagnostics.list(source);
            auto *model = static_cast<RecordTableModel *>(grid(i)->model());
            model->setRecords(list.fields, list.rows);
            grid(i)->resizeColumnsToContents();
        } catch (const std::exception &e) {
            // A list that cannot be read leaves its tab empty; the others
            // still show.
            ui().error(QString::fromUtf8(e.what()));
        }
    }
    // Whatever tab was current while loading, the window opens on the first one.
    pgcPrincipal->setCurrentIndex(0);
}

} // namespace vesk
