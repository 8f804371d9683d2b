/*
 * Pick-list dialog: a search panel, a single-row, read-only grid and Ok/Cancel buttons. An
 * application-wide filter lets it see keys before its controls: Enter accepts, Esc rejects and
 * letters are re-sent in upper case. A derived list loads its rows through openList, which records
 * whether loading threw. exec then refuses to open when it did. The static StoreChoice::show is
 * defined here empty until the program assigns it.
 */
#include "UBaseLOV.h"

#include "MessageBoxInteraction.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace vesk {

// Default-constructed, so empty until assigned; calling an empty std::function throws
// std::bad_function_call.
StoreChoice::Show StoreChoice::show;

TfrmBaseLOV::TfrmBaseLOV(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    pnlBusca = new QWidget(this);
    pnlBusca->setObjectName(QStringLiteral("pnlBusca"));
    layout->addWidget(pnlBusca);

    grdLov = new QTableView(this);
    grdLov->setObjectName(QStringLiteral("grdLov"));
    grdLov->setToolTip(QStringLiteral("<ENTER> Para selecionar e <ESC> Cancela seleção"));
    grdLov->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLov->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLov->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLov->verticalHeader()->hide();
    grdLov->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font height plus 6 pixels.
    grdLov->verticalHeader()->setDefaultSectionSize(grdLov->fontMetrics().height() + 6);
    layout->addWidget(grdLov, 1);

    pnlAcao = new QWidget(this);
    pnlAcao->setObjectName(QStringLiteral("pnlAcao"));
    auto *actions = new QHBoxLayout(pnlAcao);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch();
    btnOk = new QPushButton(QStringLiteral("&Ok"), pnlAcao);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlAcao);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    actions->addWidget(btnOk);
    actions->addWidget(btnCancelar);
    layout->addWidget(pnlAcao);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click chooses the row, just as Ok does.
    connect(grdLov, &QTableView::doubleClicked, this, &QDialog::accept);
    // Lets eventFilter see keys before the grid and search controls; removed again in the
    // destructor.
    qApp->installEventFilter(this);
}

TfrmBaseLOV::~TfrmBaseLOV()
{
    qApp->removeEventFilter(this);
}

Interaction &TfrmBaseLOV::ui() const
{
    return m_ui ? *m_ui : MessageBoxInteraction::shared();
}

void TfrmBaseLOV::openList(const std::function<void()> &open)
{
    try {
        open();
        // Set only after open returns. Any std::exception clears the flag, other exception types
        // propagate, and a later successful call sets it again.
        m_listOpen = true;
    } catch (const std::exception &) {
        m_listOpen = false;
    }
}

void TfrmBaseLOV::setListModel(QAbstractItemModel *model)
{
    grdLov->setModel(model);
    // With a null or empty model the grid is left without a current row.
    if (model && model->rowCount() > 0)
        grdLov->setCurrentIndex(model->index(0, 0));
}

int TfrmBaseLOV::exec()
{
    // The flag starts true, so a list that never calls openList shows normally.
    if (!m_listOpen) {
        QApplication::beep();
        ui().error(QStringLiteral("Não foi possível mostrar a lista de valores."));
        // setResult keeps result() in line with the value returned without showing.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TfrmBaseLOV::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        WindowPlacement::place(this);
    QDialog::showEvent(event);
}

bool TfrmBaseLOV::eventFilter(QObject *watched, QEvent *event)
{
    // Non-press events, non-widgets, and any key while hidden get the dialog's default handling.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible())
        return QDialog::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    if (target != this && !isAncestorOf(target))
        return false;
    // A key travels up from the focus widget; act once, where it starts.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != target && isAncestorOf(focus))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter chooses even while focus is in the search panel.
        accept();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    const QString text = key->text();
    // Same upper-case re-send as the screens use; the copy's text is already upper case, so this
    // branch lets it through.
    if (!text.isEmpty() && text.at(0).isPrint() && text.toUpper() != text) {
        QKeyEvent upper(key->type(), key->key(), key->modifiers(), text.toUpper(), key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(target, &upper);
        return true;
    }
    return false;
}

} // namespace vesk
