#pragma once

#include "app/LogonService.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vesk {

class RecordTableModel;

/// "Escolha o usuário": the active users (not the support user) by name,
/// with type-ahead search on the name.
class TfrmLOVUsuari : public QDialog {
    Q_OBJECT
public:
    TfrmLOVUsuari(const std::vector<UserRecord> &users, QWidget *parent = nullptr);

    /// The access code of the chosen user; empty when none.
    QString chosenCode() const;

    /// The search text after one key: Backspace drops the last character
    /// (a single one clears it), a printable key is appended upper-cased.
    static QString nextSearchText(const QString &current, int key, const QString &text);
    /// Types one key into the search; returns whether a name matched.
    bool typeSearchKey(int key, const QString &text);

    QLineEdit *edtPesquisa = nullptr;
    QTableView *grdUsuari = nullptr;
    QPushButton *btnSeleciona = nullptr;
    QPushButton *btnCancela = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int firstNameStartingWith(const QString &prefix) const;

    RecordTableModel *m_model = nullptr;
    QString m_search;
};

} // namespace vesk
