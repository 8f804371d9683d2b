#pragma once

namespace vesk {

/// How the order engine works at a moment: whether a person is there to be
/// told and asked, and which of its per-item side effects a larger
/// operation has switched off. The engine keeps one set; callers change it
/// only for a scope (`ModeScope`), so every change is undone on every way
/// out, exceptions included.
struct EngineModes {
    /// A person works on the order (the order screen is open, or a screen
    /// runs an engine step for a person): messages are shown and questions
    /// asked. Off, questions take their default answer and nothing is shown.
    bool Interactive = false;
    /// A whole-order operation runs: no per-item writes, undo copies,
    /// maximum-quantity checks or product-list rebuilds.
    bool BatchMode = false;
    /// An order is being closed without a screen.
    bool AutoClosing = false;
    /// Item changes are mirrored into the product list.
    bool ProductListSync = true;

    EngineModes attended(bool on = true) const
    {
        EngineModes m = *this;
        m.Interactive = on;
        return m;
    }
    EngineModes silent() const { return attended(false); }
    EngineModes batch() const
    {
        EngineModes m = *this;
        m.BatchMode = true;
        return m;
    }
    EngineModes automaticClosing() const
    {
        EngineModes m = *this;
        m.AutoClosing = true;
        return m;
    }
    EngineModes withoutListSync() const
    {
        EngineModes m = *this;
        m.ProductListSync = false;
        return m;
    }
};

class TdmPedido;

/// Gives an engine other modes for the length of a scope and puts the
/// previous ones back when it ends.
class ModeScope {
public:
    ModeScope(TdmPedido &engine, const EngineModes &modes);
    ~ModeScope();
    ModeScope(const ModeScope &) = delete;
    ModeScope &operator=(const ModeScope &) = delete;

private:
    TdmPedido &m_engine;
    EngineModes m_previous;
};

} // namespace vesk
