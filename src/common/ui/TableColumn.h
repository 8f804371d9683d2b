#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace vesk {

/// Roles the shared table models answer besides Qt's own.
enum TableRole {
    /// The fixed choices of an editable column (QStringList); the pick-list
    /// delegate and the F2 rule of TfrmBase open them.
    PickListRole = Qt::UserRole + 1,
    /// The stored value, unformatted.
    RawValueRole,
};

/// One column of a grid: the field it shows, its caption, whether it may be
/// edited, its pick list and how its values read on screen.
struct TableColumn {
    // Brace lists name the leading members in order, as with an aggregate.
    TableColumn(QString field = QString(), QString caption = QString(), bool editable = false,
                QStringList pickList = {}, int decimals = -1,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                std::function<QString(const QVariant &)> display = {})
        : field(std::move(field)), caption(std::move(caption)), editable(editable), pickList(std::move(pickList)),
          decimals(decimals), alignment(alignment), display(std::move(display))
    {
    }

    QString field;
    QString caption;
    bool editable = false;
    QStringList pickList;
    /// Decimals for numbers (Brazilian format); -1 shows the value as is.
    int decimals = -1;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    /// Overrides the display text when set.
    std::function<QString(const QVariant &)> display;

    /// The display text of a value under this column's rules.
    QString format(const QVariant &value) const;
};

} // namespace vesk
