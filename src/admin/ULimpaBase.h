#pragma once

#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QDate>
#include <QSqlDatabase>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace vesk {

/// "Limpar dados antigos da base": runs the history cleaning at once (no
/// question), shows each step and how it ended, and closes itself a second
/// later.
class TfrmLimpaBase : public TfrmBase {
    Q_OBJECT
public:
    /// With `autoStart` the cleaning starts as soon as the window shows.
    TfrmLimpaBase(QSqlDatabase db, bool autoStart, QWidget *parent = nullptr);

    /// "   &Limpar".
    void Apagar();

    std::function<QDate()> today = [] { return Clock::today(); };

    QLabel *pnlAcao = nullptr;
    QLabel *lblErro = nullptr;
    QPushButton *btnApagar = nullptr;
    QTimer *tmrFechar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QSqlDatabase m_db;
    bool m_autoStart;
    bool m_started = false;
};

} // namespace vesk
