#pragma once

#include <QIcon>
#include <QString>

namespace vesk {

/// The 16 × 16 pictures of the returns grid and its legend, by legend
/// entry: 0 "Faturado integralmente", 1 "Faturado com faltas", 2 "Faltou
/// ou sem retorno", 3 "Corte no Faturamento", 4 "Falta no Estoque".
QIcon returnIcon(int index);
QString returnLegend(int index);
/// The controlled-product picture of the shortage list.
QIcon controlledIcon();

} // namespace vesk
