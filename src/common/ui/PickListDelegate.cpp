/*
 * Gives each cell whose model returns a non-empty PickListRole list a combo box of those choices.
 * The combo starts on the cell's edit value and is written back as its current text. Other cells
 * keep QStyledItemDelegate's editor.
 */
#include "PickListDelegate.h"

#include "TableColumn.h"

#include <QComboBox>
#include <QTimer>

namespace vesk {

QWidget *PickListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStringList choices = index.data(PickListRole).toStringList();
    if (choices.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    combo->addItems(choices);
    return combo;
}

void PickListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    combo->setCurrentText(index.data(Qt::EditRole).toString());
    // The popup is deferred so the list drops after the editor is shown in place. The timer is
    // tied to the combo, so it lapses if the editor is gone first.
    QTimer::singleShot(0, combo, &QComboBox::showPopup);
}

void PickListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        model->setData(index, combo->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace vesk
