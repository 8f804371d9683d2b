#pragma once

#include <QVariant>

namespace vesk {

/// What a screen needs from the rows behind a grid or a set of bound
/// editors: whether a row holds unsaved changes, saving or discarding them,
/// reloading, and a key that finds a row again after a reload. The shared
/// table models implement it; TfrmBase guards one on close.
class DataSet {
public:
    virtual ~DataSet() = default;

    virtual bool isModified() const = 0;
    /// Saves the pending changes; throws VeskError when they cannot be saved.
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void refresh() = 0;
    virtual int recordCount() const = 0;
    /// The key of a row, to find it again after refresh().
    virtual QVariant keyOf(int row) const = 0;
    /// The row holding `key`, or -1.
    virtual int rowOf(const QVariant &key) const = 0;
};

} // namespace vesk
