/*
 * Carries the engine's Interaction calls to the program's dialogs, each parented to the window
 * active at the moment of the call. Warnings and errors go to TesLib's boxes or a QMessageBox,
 * notices to TfrmAviso, questions to Confirm and pick lists to a QInputDialog. The only state it
 * keeps is the progress window, which lives from the first unfinished progress call until done
 * reaches total.
 */
#include "MessageBoxInteraction.h"

#include "TesLib.h"
#include "UAviso.h"
#include "UProgres.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace vesk {

MessageBoxInteraction::MessageBoxInteraction() = default;
MessageBoxInteraction::~MessageBoxInteraction() = default;

MessageBoxInteraction &MessageBoxInteraction::shared()
{
    static MessageBoxInteraction instance;
    return instance;
}

void MessageBoxInteraction::showWarning(const QString &text, const QString &title)
{
    // Without a title the box takes WarningBox's own "Atenção" caption.
    if (title.isEmpty()) {
        WarningBox(text);
        return;
    }
    QMessageBox::warning(QApplication::activeWindow(), title, BoxText(text));
}

void MessageBoxInteraction::showError(const QString &text, const QString &title)
{
    if (title.isEmpty()) {
        ErrorBox(text);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), title, BoxText(text));
}

void MessageBoxInteraction::showNotices(const QString &title, const QStringList &lines)
{
    TfrmAviso aviso(QApplication::activeWindow(), lines, title);
    aviso.exec();
}

bool MessageBoxInteraction::askQuestion(const QString &text, bool defaultAnswer)
{
    // Confirm reads 1 as Yes and 2 as No for the default button.
    return Confirm(text, defaultAnswer ? 1 : 2);
}

void MessageBoxInteraction::showProgress(const QString &step, int done, int total)
{
    // Done 10 of total 10 destroys the window, and the next call builds a new one.
    if (total > 0 && done >= total) {
        m_progress.reset();
        return;
    }
    if (!m_progress) {
        m_progress = std::make_unique<TfrmProgres>(QApplication::activeWindow());
        m_progress->Show();
    }
    m_progress->SetMin(0);
    m_progress->SetMax(total > 0 ? total : 0);
    m_progress->SetText(step);
    if (total > 0)
        m_progress->SetPosition(done);
}

int MessageBoxInteraction::askPick(const QString &title, const QStringList &options, int defaultIndex)
{
    if (options.isEmpty())
        return -1;
    bool ok = false;
    // An out-of-range default, such as 5 with three options, falls back to the first option.
    const int current = defaultIndex >= 0 && defaultIndex < options.size() ? defaultIndex : 0;
    const QString chosen = QInputDialog::getItem(QApplication::activeWindow(), title, title, options, current, false, &ok);
    return ok ? int(options.indexOf(chosen)) : -1;
}

} // namespace vesk
