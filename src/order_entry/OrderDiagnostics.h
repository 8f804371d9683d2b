#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>

namespace vesk {

class TdmPedido;

/// A working list of the order engine as the diagnostics window shows it:
/// field names and rows of values.
struct DiagnosticList {
    QStringList fields;
    QList<QVariantList> rows;
};

/// What the discount diagnostics window reads: the engine's working lists
/// by cursor name ("qryMetDes", "qryCliCpg", "qryItePed", "qryIteMds",
/// "qryKitCab", "qryKitCli", "qryVigDes", "qryDesPro", "qryKitCpg",
/// "qryKitPro") and its logs by name ("methods", "paymentTerms"), each a
/// plain list of lines. A list or log the engines do not keep is empty.
class OrderDiagnostics {
public:
    virtual ~OrderDiagnostics() = default;
    virtual DiagnosticList list(const QString &cursor) const = 0;
    virtual QStringList log(const QString &name) const = 0;
};

/// The diagnostics of the order engine: the current order's items and
/// discount records and the payment terms allowed for its header come from
/// the engine itself; the rule engines that keep other lists and logs
/// register them here.
class EngineDiagnostics : public OrderDiagnostics {
public:
    explicit EngineDiagnostics(TdmPedido &engine);

    void setList(const QString &cursor, std::function<DiagnosticList()> source);
    void setLog(const QString &name, std::function<QStringList()> source);

    DiagnosticList list(const QString &cursor) const override;
    QStringList log(const QString &name) const override;

private:
    TdmPedido &m_engine;
    std::map<QString, std::function<DiagnosticList()>> m_lists;
    std::map<QString, std::function<QStringList()>> m_logs;
};

} // namespace vesk
