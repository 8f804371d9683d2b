#pragma once

#include "common/ui/UBaseLOV.h"
#include "app/UDmVesk.h"

class QWidget;

#include <vector>

class QLabel;
class QLineEdit;

namespace vesk {

class StoreListModel;

/// "Selecione uma loja": the store pick list. It works on its own copy of
/// one of the main data module's store lists, chosen by the caller: the
/// stores with kits for pre-orders, the stores with titles for the
/// pending-titles screens, every store otherwise. The copy is ordered by
/// name and leaves out the "TODOS" row.
///
/// Typing searches: a store is listed when its name or tax number contains
/// the text or its code starts with it. Stores with overdue titles and
/// stores with orders sent in the period are marked red and blue.
class TfrmLOVClient : public TfrmBaseLOV {
    Q_OBJECT
public:
    TfrmLOVClient(const TdmVesk &dm, QWidget *parent = nullptr, const QString &callerName = QString(),
                  const QString &mode = QString());

    /// The list a caller gets, and the window's caption.
    static const std::vector<StoreListRow> &sourceList(const TdmVesk &dm, const QString &callerName,
                                                       const QString &mode);
    static QString captionFor(const QString &callerName, const QString &mode);
    /// The store for a new order, as the order screens choose it: no store
    /// at all fails ("Não foram carregados os dados de nenhuma loja no
    /// sistema, ..."); a single store is taken without asking; otherwise the
    /// list is shown. Returns 0 when the choice was cancelled or no valid
    /// store was chosen ("Atenção, selecione um cliente válido !").
    static int chooseStore(const TdmVesk &dm, QWidget *parent, const QString &callerName, const QString &mode,
                           Interaction &ui);

    /// Shows the list (whatever its size) on the store `current` and
    /// returns the chosen store's id: -1 when the choice was cancelled, 0
    /// when no store was on the chosen row. The callers decide first what
    /// an empty list or a single store means for them.
    static int showList(const TdmVesk &dm, QWidget *parent, const QString &callerName, const QString &mode,
                        Interaction &ui, int current = 0);
    /// Makes this list the program's StoreChoice over `dm`'s store lists.
    static void registerStoreChoice(const TdmVesk &dm);
    /// How many stores (the "TODOS" row aside) a caller's list holds, and
    /// the first of them.
    static int storeCount(const TdmVesk &dm, const QString &callerName, const QString &mode);
    static int firstStore(const TdmVesk &dm, const QString &callerName, const QString &mode);

    /// Puts the list on a store; false when it is not listed.
    bool locateStore(int storeId);

    /// Whether a store is listed for the search text.
    static bool matches(const StoreListRow &store, const QString &text);

    /// The store on the current row; null when the list is empty.
    const StoreListRow *chosenStore() const;
    int chosenStoreId() const;
    /// Stores listed under the current search.
    int listedCount() const;

    QLineEdit *edtProcur = nullptr;
    QLabel *lblEndereco = nullptr;
    QLabel *lblBairro = nullptr;
    QLabel *lblCidade = nullptr;
    QLabel *lblUF = nullptr;
    QLabel *lblCep = nullptr;
    QLabel *lblTelefone = nullptr;
    QLabel *lblInscEstadual = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(const QString &text);
    void showCurrentStore();

    StoreListModel *m_model = nullptr;
};

} // namespace vesk
