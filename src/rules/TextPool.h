#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

/// The texts of a snapshot. Codes and short texts that repeat (a packaging,
/// a situation list, a group, a price list code) are kept once each and
/// named by a small number; texts of their own (a product's code and
/// description, a barcode) lie side by side in one buffer, where a row
/// keeps their place.
class TextPool {
public:
    TextPool() { m_codes.emplace_back(); }

    /// The number of `text` among the codes, adding it at its first use.
    /// 0 is the empty text.
    std::uint32_t intern(const QString &text)
    {
        if (text.isEmpty())
            return 0;
        const auto it = m_ids.constFind(text);
        if (it != m_ids.cend())
            return *it;
        const auto id = std::uint32_t(m_codes.size());
        m_codes.push_back(text);
        m_ids.insert(m_codes.back(), id);
        return id;
    }
    /// The number of a code already kept; -1 for a text no row holds.
    std::int64_t find(const QString &text) const
    {
        if (text.isEmpty())
            return 0;
        const auto it = m_ids.constFind(text);
        return it == m_ids.cend() ? -1 : std::int64_t(*it);
    }
    const QString &code(std::uint32_t id) const { return m_codes[id]; }
    static const QString &empty()
    {
        static const QString none;
        return none;
    }

    /// Appends a text to the buffer; returns where it starts.
    std::uint32_t append(QStringView text)
    {
        const auto at = std::uint32_t(m_chars.size());
        m_chars.append(text);
        return at;
    }
    QStringView text(std::uint32_t at, qsizetype length) const { return QStringView(m_chars).mid(at, length); }

    /// Gives back what growing left unused.
    void squeeze()
    {
        m_chars.squeeze();
        m_codes.shrink_to_fit();
    }

private:
    std::vector<QString> m_codes;
    QHash<QString, std::uint32_t> m_ids;
    QString m_chars;
};

/// One flat hash table of row numbers: open addressing over a power-of-two
/// array of (hash, row) slots, at most half full. The rows themselves stay
/// in their own vector; a look-up compares the candidate row through
/// `same`, so the table keeps no copy of any key.
class FlatIndex {
public:
    template <class Same>
    int find(std::size_t hash, Same &&same) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        const auto h = std::uint32_t(hash);
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.row < 0)
                return -1;
            if (s.hash == h && same(s.row))
                return s.row;
        }
    }

    /// Adds a row; the caller has made sure no equal key is there.
    void insert(std::size_t hash, int row)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place(std::uint32_t(hash), row);
        ++m_count;
    }

    /// Points the slot of an existing row at another row with the same key.
    template <class Same>
    void replace(std::size_t hash, int row, Same &&same)
    {
        const std::size_t mask = m_slots.size() - 1;
        const auto h = std::uint32_t(hash);
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (s.row < 0)
                return;
            if (s.hash == h && same(s.row)) {
                s.row = row;
                return;
            }
        }
    }

    std::size_t size() const { return m_count; }
    void reserve(std::size_t rows)
    {
        if (rows * 2 > m_slots.size())
            rehash(rows * 2);
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t row = -1;
    };

    void place(std::uint32_t h, int row)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = h & mask;
        while (m_slots[i].row >= 0)
            i = (i + 1) & mask;
        m_slots[i] = {h, row};
    }
    void grow() { rehash(m_slots.empty() ? 16 : m_slots.size() * 2); }
    void rehash(std::size_t wanted)
    {
        std::size_t n = 16;
        while (n < wanted)
            n *= 2;
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(n, Slot{});
        for (const Slot &s : old)
            if (s.row >= 0)
                place(s.hash, s.row);
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

} // namespace vesk
