#pragma once

namespace vesk {

/// The kit being put into the current pre-order: the kit and kit term the
/// kit screen chose (pricing reads them while the order has none yet),
/// whether a changed header asks for the order's kit to be applied again,
/// and whether pricing found a product the kit may not miss unavailable.
class KitSelection {
public:
    /// The chosen kit (`KCB_IDENTI`) and kit term row (`KCP_IDENTI`); 0:
    /// none.
    int kit() const { return m_kit; }
    int term() const { return m_term; }
    void choose(int kit, int term)
    {
        m_kit = kit;
        m_term = term;
    }
    /// Only the kit under the cursor of the kit screen, no term yet.
    void preview(int kit) { m_kit = kit; }
    void clear() { m_kit = m_term = 0; }

    /// The header of a kit order or a pre-order changed: its kit is to be
    /// applied again, keeping the payment term chosen in the header.
    bool reapply() const { return m_reapply; }
    void setReapply(bool on) { m_reapply = on; }

    /// Set by pricing in a pre-order when a kit product cannot be sold and
    /// the kit may not be bought with missing items.
    bool incomplete() const { return m_incomplete; }
    bool *incompleteFlag() { return &m_incomplete; }
    void setIncomplete(bool on) { m_incomplete = on; }

private:
    int m_kit = 0;
    int m_term = 0;
    bool m_reapply = false;
    bool m_incomplete = false;
};

} // namespace vesk
