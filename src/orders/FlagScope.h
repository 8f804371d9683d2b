#pragma once

namespace vesk {

/// Sets a mode flag for the length of a scope and puts the previous value
/// back on every way out, exceptions included.
template <class T>
class FlagScope {
public:
    FlagScope(T &flag, T value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    T &m_flag;
    T m_old;
};

} // namespace vesk
