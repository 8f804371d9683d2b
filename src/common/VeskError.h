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

/// A database statement failed. The message names the cause in words a
/// person can act on; the engine's own text and the statement are kept apart
/// in `detail()`, for the log only.
class DbError : public VeskError {
public:
    using VeskError::VeskError;
    DbError(const QString &message, QString detail) : VeskError(message), m_detail(std::move(detail)) {}
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

} // namespace vesk
