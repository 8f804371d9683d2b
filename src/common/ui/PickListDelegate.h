#pragma once

#include <QStyledItemDelegate>

namespace vesk {

/// Cell editor for columns with a pick list (PickListRole): a combo box that
/// drops its list as soon as it opens, as F2 does in the grids. Columns
/// without a pick list get the ordinary editor.
class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

} // namespace vesk
