#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace vesk {

class DataSet;

/// The small toolbox every screen uses: the three message boxes, the wait
/// notice, launching programs, listing files and handing a mail to the
/// desktop's composer.

/// A text as an SQL literal with its single quotes doubled. Only for the rare
/// place where a literal has to be written out; everything else binds.
QString QuotedText(const QString &text);

/// The text a message box shows: at most 2,000 characters and 30 lines,
/// with a note of the full length when cut.
QString BoxText(const QString &message);

/// "Confirmação" with Yes/No; `defaultButton` 1 makes Yes the default.
/// True only for Yes.
bool Confirm(const QString &message, int defaultButton = 1, bool beep = false);
/// "Erro", owned by the active window.
void ErrorBox(const QString &message, bool beep = false);
/// "Atenção", owned by the active window.
void WarningBox(const QString &message, bool beep = false);

/// Shows or hides the borderless "frmAviso" notice over `owner`. Never
/// fails visibly: a problem only beeps.
void WaitNotice(QWidget *owner, const QString &message, bool show);
/// Width of the notice for a message: length × font size + 25, at least 200.
int WaitNoticeWidth(const QString &message);

/// Reloads `data` and puts the view back on the row it stood on, when that
/// row still exists.
void RefreshKeepPosition(QAbstractItemView *view, DataSet &data);

/// Starts a program without waiting and without a shell: the command line is
/// split into the program and its arguments. False when empty or when the
/// process could not be started.
bool RunProgram(const QString &commandLine);

template <class T>
T ChooseValue(bool flag, const T &a, const T &b)
{
    return flag ? a : b;
}

/// Appends the names (without folder) of the regular files in `folder`
/// matching `mask`; sorts the list when asked.
void ListFiles(const QString &folder, const QString &mask, QStringList &list, bool sort);

/// Hands a mail to the desktop's composer ("xdg-email"): subject, body,
/// recipient and one attachment when given. The composer always opens: the
/// user completes and sends the mail there. Returns -1 when no composer or no
/// mail program for it is installed, 0 when it was started, 1 when it could not be started.
int SendMail(const QString &sender, const QString &recipient, const QString &subject, QWidget *owner,
             bool dialog, const QString &attachment, const QString &body);

/// What SendMail runs: the program and its arguments; returns the result
/// SendMail gives. Tests replace it with a recorder.
using MailLauncher = std::function<int(const QString &program, const QStringList &arguments)>;
void setMailLauncher(MailLauncher launcher);

} // namespace vesk
