#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

class QObject;

namespace vesk {

/// Where the program's "now" comes from. Engines and screens ask the clock
/// instead of the system, so that a test sets the day and the hour it
/// needs ("yesterday", the last day of a validity, a year's turn) and
/// nothing depends on the date the tests run. The program never sets it:
/// it reads the system's local time.
class Clock {
public:
    using Source = std::function<QDateTime()>;

    static QDateTime now();
    static QDate today() { return now().date(); }

    /// Replaces the source for the whole process; an empty source is the
    /// system's local time again.
    static void setSource(Source source);

    /// Holds the clock at `at` (or moves it with advance()) while it lives,
    /// then gives the previous source back.
    class Fixed {
    public:
        explicit Fixed(const QDateTime &at);
        ~Fixed();
        Fixed(const Fixed &) = delete;
        Fixed &operator=(const Fixed &) = delete;

        void set(const QDateTime &at) { m_at = at; }
        void advance(qint64 seconds) { m_at = m_at.addSecs(seconds); }
        const QDateTime &at() const { return m_at; }

    private:
        QDateTime m_at;
        Source m_previous;
    };

    /// A library the program loads keeps a clock of its own. The program
    /// lends its "now" to a call on the application object it hands over
    /// (`lendTo`, just before the call); the library runs on it for the
    /// call (`Borrowed`): the lent moment plus the time since. A call with
    /// nothing lent reads the system's time, as the program does.
    static void lendTo(QObject *application);

    class Borrowed {
    public:
        /// Takes the moment lent on `application`, once.
        explicit Borrowed(QObject *application);
        ~Borrowed();
        Borrowed(const Borrowed &) = delete;
        Borrowed &operator=(const Borrowed &) = delete;

    private:
        bool m_borrowed = false;
        Source m_previous;
    };

private:
    static Source &source();
};

} // namespace vesk
