#pragma once

#include "common/ui/UBase.h"

class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace vesk {

class OrderDiagnostics;

/// "Inf. sobre métodos de desconto": a read-only view of the order
/// engine's working lists and logs, for support: the discount methods that
/// apply, the allowed payment terms, the items and their discounts, the
/// kit tables, and the two rule logs in a fixed-pitch font.
class TfrmPesqCpgMet : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPesqCpgMet(const OrderDiagnostics &diagnostics, QWidget *parent = nullptr);

    /// Tab captions and what each shows: a cursor name, or a log name for
    /// the two log tabs.
    struct Tab {
        const char *caption;
        const char *source;
        bool log;
    };
    static const std::vector<Tab> &tabs();

    QTabWidget *pgcPrincipal = nullptr;
    QPlainTextEdit *mmoLogMetodos = nullptr;
    QPlainTextEdit *mmoLogCondicoes = nullptr;
    /// The grid of a tab, or null for the log tabs.
    QTableView *grid(int tab) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();

    const OrderDiagnostics &m_diagnostics;
    bool m_loaded = false;
};

} // namespace vesk
