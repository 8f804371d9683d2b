#pragma once

#include "common/ui/UBase.h"

class QPlainTextEdit;
class QPushButton;

namespace vesk {

class TdmPedido;

/// "Observação": the note printed on the invoice of the open order (at most
/// 100 characters). OK leaves the note in the order row, saved with the
/// order; Cancel puts back the note the order had. Nothing can be changed
/// once the order has been sent.
class TfrmCadObsNot : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int MaxLength = 100;

    explicit TfrmCadObsNot(TdmPedido &engine, QWidget *parent = nullptr);

    QPlainTextEdit *dbObsNot = nullptr;
    QPushButton *btnConfirma = nullptr;
    QPushButton *btnCancela = nullptr;

    void done(int result) override;

protected:
    bool enterPressed(QWidget *focus) override;

private:
    void limitLength();

    TdmPedido &m_engine;
    QString m_remembered;
};

} // namespace vesk
