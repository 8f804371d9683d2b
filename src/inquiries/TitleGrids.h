#pragma once

#include "screens/InquiryGrid.h"

#include <QDate>

#include <functional>

class QToolButton;

namespace vesk {

/// The title grid's columns, shared by both pending-titles screens.
QList<TableColumn> titleColumns(const QString &invoiceCaption);
/// Rows on the highlight colour; titles due before today in red.
GridModel::Styler titleStyler(const GridModel *model, const QString &dueField, std::function<QDate()> today);
/// The small "Exportar grade para Excel" button.
QToolButton *excelButton(QWidget *parent, const QString &name);

} // namespace vesk
