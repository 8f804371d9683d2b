#pragma once

#include "common/Interaction.h"

#include <memory>

namespace vesk {

class TfrmProgres;

/// The engine's interaction seam shown with the program's message boxes:
/// warnings ("Atenção"), errors ("Erro"), questions ("Confirmação", Yes/No
/// with the engine's default), lists of notices in TfrmAviso, progress in TfrmProgres and pick lists in a
/// small choice dialog. Screens hand one of these to the engines they call.
class MessageBoxInteraction : public Interaction {
public:
    MessageBoxInteraction();
    ~MessageBoxInteraction() override;

    /// One instance for code that has no screen of its own at hand.
    static MessageBoxInteraction &shared();

protected:
    void showWarning(const QString &text, const QString &title) override;
    void showError(const QString &text, const QString &title) override;
    /// The notice window TfrmAviso: the whole list, scrolling.
    void showNotices(const QString &title, const QStringList &lines) override;
    bool askQuestion(const QString &text, bool defaultAnswer) override;
    /// Shows the progress window while `done` is below `total`; hides it at
    /// the end.
    void showProgress(const QString &step, int done, int total) override;
    int askPick(const QString &title, const QStringList &options, int defaultIndex) override;

private:
    std::unique_ptr<TfrmProgres> m_progress;
};

} // namespace vesk
