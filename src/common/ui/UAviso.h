#pragma once

#include "UBase.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vesk {

/// "Avisos": a list of warnings the user reads and dismisses, shown over the
/// screen that produced them with a warning beep. The title appears twice,
/// a grey shadow under the black text.
class TfrmAviso : public TfrmBase {
    Q_OBJECT
public:
    TfrmAviso(QWidget *owner, const QStringList &lines, const QString &title);

    QLabel *lblTitulo = nullptr;
    QLabel *lblSombra = nullptr;
    QPlainTextEdit *memAviso = nullptr;
    QPushButton *btnContinua = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace vesk
