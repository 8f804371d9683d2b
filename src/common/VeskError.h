#pragma once

#include <QString>
#include <stdexcept>

namespace vesk {

/// Base of every failure the system reports to a person: it carries the
/// Portuguese message the screen shows.
class VeskError : public std::runtime_error {
public:
    explicit VeskError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

/// A database statement failed; the message is the engine's.
class DbError : public VeskError {
public:
    using VeskError::VeskError;
};

} // namespace vesk
