#pragma once

#include "common/VeskError.h"
#include "rules/RuleTables.h"

#include <QString>
#include <QVarLengthArray>

#include <array>

namespace vesk {

/// The values of the rule keys for one item, each read once however many
/// discount or flex rules name it: the text of the key's column in the
/// store, product or order row; "0" for an unused or unknown key code,
/// nothing for a column the engine does not know.
class KeyValues {
public:
    KeyValues(const RuleTables &t, const KeyRows &rows)
        : m_t(t), m_rows(rows), m_values(qsizetype(t.ruleKeys.size())), m_read(qsizetype(t.ruleKeys.size()), false)
    {
    }

    /// The five values of a rule's detail key (`Rule` has `keyIndex`).
    template <class Rule>
    std::array<QString, 5> of(const Rule &rule)
    {
        static const QString zero = QStringLiteral("0");
        auto at = [&](std::size_t i) -> const QString & {
            const int index = rule.keyIndex[i];
            return index < 0 ? zero : value(index);
        };
        return {at(0), at(1), at(2), at(3), at(4)};
    }

private:
    const QString &value(int index)
    {
        if (!m_read[index]) {
            try {
                m_values[index] = m_t.ruleKeys[std::size_t(index)].column.value(m_rows);
            } catch (const VeskError &) {
                m_values[index].clear();
            }
            m_read[index] = true;
        }
        return m_values[index];
    }

    const RuleTables &m_t;
    const KeyRows &m_rows;
    QVarLengthArray<QString, 16> m_values;
    QVarLengthArray<bool, 16> m_read;
};

} // namespace vesk
