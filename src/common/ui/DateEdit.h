#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace vesk {

class Interaction;

/// The date field of every screen. Digits are taken as typed, as
/// dd/mm/aaaa with or without slashes ("13122026" is 13/12/2026; see
/// TypedDate); the text is read when the person presses Enter or leaves
/// the field, and a text that is not a date is said ("Data inválida")
/// and left in the field to be corrected. The button beside it (or
/// Alt+Down, F4) opens a calendar at the date shown, or at today when the
/// field is empty.
///
/// A field may allow no date (the reports' "Data"): empty text is then a
/// null date.
class DateEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    /// The last date read; null when the field is empty.
    QDate date() const { return m_date; }
    /// Shows `date` (a null date empties the field).
    void setDate(const QDate &date);
    void clear() { setDate(QDate()); }

    void setEmptyAllowed(bool allowed) { m_emptyAllowed = allowed; }
    bool emptyAllowed() const { return m_emptyAllowed; }

    /// Reads the text typed. False, after saying why, when it is not a
    /// date (or empty where a date is needed); the date is then unchanged.
    bool commit();

    /// Opens the calendar (at the date shown, or at today).
    void showCalendar();
    /// The calendar while it is open (tests); null otherwise.
    QCalendarWidget *calendar() const;

    QLineEdit *lineEdit() const { return m_text; }
    QToolButton *calendarButton() const { return m_button; }

    /// The day the calendar of an empty field opens at.
    std::function<QDate()> today;
    /// Where "Data inválida" is said; the screen's own (the nearest base
    /// form's) unless set.
    void setInteraction(Interaction *ui) { m_ui = ui; }

signals:
    /// The date changed (typed and read, chosen in the calendar, or set).
    void dateChanged(const QDate &date);
    /// Enter, leaving the field, or a day chosen in the calendar.
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Interaction &interaction() const;
    void textFinished();
    void calendarChosen(const QDate &date);

    QLineEdit *m_text = nullptr;
    QToolButton *m_button = nullptr;
    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    Interaction *m_ui = nullptr;
    QDate m_date;
    bool m_emptyAllowed = false;
    bool m_committing = false;
};

} // namespace vesk
