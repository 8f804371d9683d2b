#include "TesLib.h"

#include "DataSet.h"
#include "WindowPlacement.h"
#include "MessageBoxInteraction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace vesk {

namespace {

const char *const kWaitNoticeName = "frmAviso";
const char *const kWaitNoticeMark = "veskWaitNotice";
constexpr int kWaitNoticeFontSize = 10;

QWidget *activeOwner()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus->window();
    return QApplication::activeWindow();
}

void showBox(QMessageBox::Icon icon, const QString &title, const QString &message)
{
    QMessageBox box(icon, title, BoxText(message), QMessageBox::Ok, activeOwner());
    box.exec();
}

int startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments) ? 0 : 1;
}

// Whether the desktop has a composer and a mail program for it to open.
// Without one the composer would start, find nothing and end, and the
// person would wait for a window that never comes.
bool mailProgramSet(const QString &composer)
{
    if (QStandardPaths::findExecutable(composer).isEmpty())
        return false;
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return true; // the composer finds its own way
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

MailLauncher &mailLauncher()
{
    static MailLauncher launcher = startDetached;
    return launcher;
}

QWidget *findWaitNotice(QWidget *owner)
{
    const auto children = owner->findChildren<QWidget *>(QString::fromLatin1(kWaitNoticeName), Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (w->property(kWaitNoticeMark).toBool())
            return w;
    }
    return nullptr;
}

void showWaitNotice(QWidget *owner, const QString &message)
{
    auto *notice = new QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    notice->setObjectName(QString::fromLatin1(kWaitNoticeName));
    notice->setProperty(kWaitNoticeMark, true);
    notice->setFont(QFont(QStringLiteral("Tahoma"), kWaitNoticeFontSize));
    notice->setFixedSize(WaitNoticeWidth(message), 50);
    auto *layout = new QHBoxLayout(notice);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QLabel(message, notice);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    layout->addWidget(panel);
    const QWidget *anchor = owner->window();
    const QPoint centre = anchor->mapToGlobal(anchor->rect().center());
    WindowPlacement::moveOnScreen(notice, centre - QPoint(notice->width() / 2, notice->height() / 2));
    notice->show();
    notice->raise();
    // Painted, not pumped: the long step that follows may hold a write
    // transaction, and no timer or click may run inside it.
    notice->repaint();
}

} // namespace

QString BoxText(const QString &message)
{
    // A box lays its whole text out at once: a value of megabytes (a
    // damaged setting, a whole file in an error) would hang the program.
    constexpr qsizetype kMaxChars = 2000;
    constexpr qsizetype kMaxLines = 30;
    QString text = message.left(kMaxChars);
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n' && ++lines >= kMaxLines) {
            text.truncate(i);
            break;
        }
    }
    if (text.size() < message.size())
        text += QStringLiteral("\n[...] (texto cortado: %1 caracteres)").arg(message.size());
    return text;
}

QString QuotedText(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// A box open while a write transaction is open would hold every other
// station's save until it is closed: boxes then wait for the transaction's
// end with the engine's messages, and a question there is a programming
// error (it is asked before the transaction begins).
bool Confirm(const QString &message, int defaultButton, bool beep)
{
    if (Interaction::holding())
        throw std::logic_error("question asked inside a write transaction: " + message.toStdString());
    if (beep)
        QApplication::beep();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), BoxText(message),
                    QMessageBox::Yes | QMessageBox::No, activeOwner());
    box.setDefaultButton(defaultButton == 1 ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ErrorBox(const QString &message, bool beep)
{
    if (Interaction::holding()) {
        MessageBoxInteraction::shared().error(message);
        return;
    }
    if (beep)
        QApplication::beep();
    showBox(QMessageBox::Critical, QStringLiteral("Erro"), message);
}

void WarningBox(const QString &message, bool beep)
{
    if (Interaction::holding()) {
        MessageBoxInteraction::shared().warning(message);
        return;
    }
    if (beep)
        QApplication::beep();
    showBox(QMessageBox::Warning, QStringLiteral("Atenção"), message);
}

int WaitNoticeWidth(const QString &message)
{
    return std::max(200, int(message.size()) * kWaitNoticeFontSize + 25);
}

void WaitNotice(QWidget *owner, const QString &message, bool show)
{
    if (!owner) {
        QApplication::beep();
        return;
    }
    if (show) {
        showWaitNotice(owner, message);
        return;
    }
    if (QWidget *notice = findWaitNotice(owner)) {
        notice->close();
        delete notice;
    }
}

void RefreshKeepPosition(QAbstractItemView *view, DataSet &data)
{
    QVariant key;
    int column = 0;
    if (view && view->currentIndex().isValid()) {
        key = data.keyOf(view->currentIndex().row());
        column = view->currentIndex().column();
    }
    if (view)
        view->setUpdatesEnabled(false);
    data.refresh();
    if (view) {
        const int row = key.isValid() ? data.rowOf(key) : -1;
        if (row >= 0 && view->model())
            view->setCurrentIndex(view->model()->index(row, column));
        view->setUpdatesEnabled(true);
    }
}

bool RunProgram(const QString &commandLine)
{
    const QStringList parts = QProcess::splitCommand(commandLine.trimmed());
    if (parts.isEmpty())
        return false;
    return QProcess::startDetached(parts.first(), parts.mid(1));
}

void ListFiles(const QString &folder, const QString &mask, QStringList &list, bool sort)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QStringList{mask}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    list << names;
    if (sort)
        list.sort();
}

int SendMail(const QString &, const QString &recipient, const QString &subject, QWidget *, bool,
             const QString &attachment, const QString &body)
{
    // The composer always opens: the desktop has no way to send in the
    // background, and the sender is the user's own mail account there.
    const QString program = QStringLiteral("xdg-email");
    QStringList arguments;
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    if (!attachment.isEmpty())
        arguments << QStringLiteral("--attach") << QFileInfo(attachment).absoluteFilePath();
    if (!recipient.isEmpty())
        arguments << recipient;
    MailLauncher &launcher = mailLauncher();
    if (launcher.target<int (*)(const QString &, const QStringList &)>() && !mailProgramSet(program))
        return -1;
    return launcher(program, arguments);
}

void setMailLauncher(MailLauncher launcher)
{
    mailLauncher() = launcher ? std::move(launcher) : MailLauncher(startDetached);
}

} // namespace vesk
