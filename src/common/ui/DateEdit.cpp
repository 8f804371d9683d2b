/*
 * The date field: a QLineEdit that takes digits and separators, with a button that opens a
 * calendar popup. The text is read only on editingFinished, through commit and TypedDate. A
 * refusal is said once through the screen's Interaction, while m_committing keeps the focus loss
 * caused by the warning from reading the text again. A date chosen in the calendar goes through
 * setDate as well. setDate emits dateChanged only when the date really changes. editingFinished is
 * emitted after each successful read or calendar choice.
 */
#include "DateEdit.h"

#include "MessageBoxInteraction.h"
#include "UBase.h"
#include "common/Clock.h"
#include "common/TypedDate.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

// today defaults to the application clock and can be replaced, for example in tests.
DateEdit::DateEdit(QWidget *parent) : QWidget(parent), today([] { return Clock::today(); })
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edtData"));
    m_text->setMaxLength(10);
    m_text->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    // Digits and the separators a date may be typed with; nothing else.
    m_text->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/.-]{0,10}")), m_text));
    // Sized wider than the longest text the validator admits, plus a margin.
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    // The filter catches the calendar keys before the line edit handles them.
    m_text->installEventFilter(this);
    // Focusing the widget focuses its text.
    setFocusProxy(m_text);
    setFocusPolicy(m_text->focusPolicy());
    row->addWidget(m_text, 1);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("btnCalendario"));
    m_button->setArrowType(Qt::DownArrow);
    // A click on the button leaves the focus in the text, so it does not end the edit by itself.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("Calendário <Alt+Seta abaixo>"));
    row->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showCalendar);
    connect(m_text, &QLineEdit::editingFinished, this, &DateEdit::textFinished);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The text is always rewritten, so "1/2/26" shows as "01/02/2026" even when the date stays the
// same.
void DateEdit::setDate(const QDate &date)
{
    const QDate shown = date.isValid() ? date : QDate();
    m_text->setText(TypedDate::format(shown));
    if (shown == m_date)
        return;
    m_date = shown;
    emit dateChanged(m_date);
}

// The order is an explicitly set Interaction, then the nearest TfrmBase ancestor's, then the
// shared message box.
Interaction &DateEdit::interaction() const
{
    if (m_ui)
        return *m_ui;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *form = qobject_cast<TfrmBase *>(w))
            return form->ui();
    return MessageBoxInteraction::shared();
}

bool DateEdit::commit()
{
    const QString typed = m_text->text();
    const TypedDate read = TypedDate::read(typed);
    QString refusal;
    if (read.state == TypedDate::State::Unreadable)
        refusal = QStringLiteral("Data inválida: \"") + typed.trimmed()
                  + QStringLiteral("\". Informe o dia, o mês e o ano (dd/mm/aaaa).");
    else if (read.state == TypedDate::State::Empty && !m_emptyAllowed)
        refusal = QStringLiteral("Informe a data (dd/mm/aaaa).");
    if (!refusal.isEmpty()) {
        // Said once, and the text stays for the person to correct it.
        if (!m_committing) {
            m_committing = true;
            interaction().warning(refusal);
            m_committing = false;
            m_text->setFocus();
            m_text->selectAll();
        }
        return false;
    }
    // For an allowed empty text, read.date is null, so the field's date is cleared.
    setDate(read.date);
    return true;
}

void DateEdit::textFinished()
{
    if (m_committing)
        return;
    if (commit())
        emit editingFinished();
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Alt+Down is accepted with other modifiers held too, but F4 only when pressed alone.
        if ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))
            || (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)) {
            showCalendar();
            // The key is consumed so the line edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateEdit::showCalendar()
{
    // A date typed but not yet read is where the calendar opens.
    const TypedDate typed = TypedDate::read(m_text->text());
    // The order is the typed date, then the last read date, then today().
    const QDate at = typed.state == TypedDate::State::Date ? typed.date : (m_date.isValid() ? m_date : today());
    // The popup is built once, on first use, and is then reused.
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("pnlCalendario"));
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calData"));
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::calendarChosen);
        // Activation (Enter or double-click) and a single click both choose a day.
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::calendarChosen);
    }
    m_calendar->setSelectedDate(at);
    m_calendar->setCurrentPage(at.year(), at.month());
    m_popup->adjustSize();
    // Below the field, kept on the screen.
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // When there is no room below, the popup opens above the field.
        if (pos.y() + m_popup->height() > area.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // qMax keeps the upper bound from falling below the left edge when the popup is wider than
        // the screen.
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(pos);
    m_popup->show();
    m_calendar->setFocus();
}

QCalendarWidget *DateEdit::calendar() const
{
    return m_popup && m_popup->isVisible() ? m_calendar : nullptr;
}

void DateEdit::calendarChosen(const QDate &date)
{
    // editingFinished is emitted even when the chosen day equals the current date.
    m_popup->hide();
    setDate(date);
    m_text->setFocus();
    emit editingFinished();
}

} // namespace vesk
