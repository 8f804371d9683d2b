#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace vesk {

// The rule snapshot is keyed by short codes ("0", "GEN", "CX", a product id
// as text, a one-letter flag). Pricing looks such codes up several times per
// rule and item, so the helpers here work on the characters in place rather
// than through the general string routines.

/// A hash for composite keys of the snapshot's indexes. The parts are
/// separated, so ("AB", "C") and ("A", "BC") differ; the result is mixed so
/// that its low bits, which pick the bucket, depend on every character.
class KeyHash {
public:
    explicit KeyHash(std::size_t seed) : m_h(0xcbf29ce484222325ULL ^ std::uint64_t(seed)) {}

    KeyHash &add(const QString &s) { return add(QStringView(s)); }
    KeyHash &add(QStringView s)
    {
        const QChar *c = s.data();
        for (qsizetype i = 0, n = s.size(); i < n; ++i)
            m_h = (m_h ^ c[i].unicode()) * Prime;
        m_h = (m_h ^ 0x1f) * Prime; // the end of a part
        return *this;
    }
    KeyHash &add(int v)
    {
        m_h = (m_h ^ std::uint32_t(v)) * Prime;
        m_h = (m_h ^ 0x1e) * Prime;
        return *this;
    }
    std::size_t value() const
    {
        std::uint64_t h = m_h;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return std::size_t(h);
    }

private:
    static constexpr std::uint64_t Prime = 0x100000001b3ULL;
    std::uint64_t m_h;
};

/// Equality of two short codes, compared in place without a call into the
/// string library.
inline bool sameCode(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

/// Whether a one-letter code (a flag, a kind, a mode) is `c`.
inline bool isCode(const QString &s, char16_t c)
{
    return s.size() == 1 && s.front().unicode() == c;
}

} // namespace vesk
