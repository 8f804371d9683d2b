/*
 * Shows the contact text kept in the program folder, in a read-only box with tooltip colours. Load
 * reads the file and decodes it as UTF-8, or as Windows-1252 when that fails. It then shows the
 * text as stripped RTF, as HTML or as plain text. A file that cannot be opened gives a warning and
 * makes Load return false.
 */
#include "UContato.h"

#include "common/CodePage.h"
#include "common/Interaction.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStringDecoder>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace vesk {

TfrmContato::TfrmContato(const QString &programDir, Interaction &ui, QWidget *parent)
    : QDialog(parent), m_programDir(programDir), m_ui(ui)
{
    setObjectName(QStringLiteral("frmContato"));
    setWindowTitle(QStringLiteral("Contatos"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    reContatos = new QTextEdit(this);
    reContatos->setObjectName(QStringLiteral("reContatos"));
    reContatos->setReadOnly(true);
    QPalette pal = reContatos->palette();
    // The box takes the tooltip's background and text colours.
    pal.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    reContatos->setPalette(pal);
    layout->addWidget(reContatos, 1);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Escape presses "&Ok" as Enter does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, btnOk, &QPushButton::click);
}

QString TfrmContato::contactsFile(const QString &programDir)
{
    // The file name is fixed and sits directly in programDir.
    return QDir(programDir).filePath(QStringLiteral("VARIZUR.CTS"));
}

bool TfrmContato::Load()
{
    QFile f(contactsFile(m_programDir));
    if (!f.open(QIODevice::ReadOnly)) {
        m_ui.warning(QStringLiteral("Nenhum contato disponível!"));
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file be decoded as Windows-1252 instead.
    if (utf8.hasError())
        text = CodePage::decode(bytes, CodePage::Windows1252);
    // A rich-text file is shown as written; Qt reads RTF neither, so its
    // control words are taken out and the text kept.
    if (text.startsWith(QLatin1String("{\\rtf"))) {
        static const QRegularExpression control(QStringLiteral("\\\\[a-z]+-?\\d* ?|[{}]"));
        static const QRegularExpression paragraph(QStringLiteral("\\\\par\\b ?"));
        // \par is replaced first because the control pattern would also match it and lose the line
        // break. For example, "a\par b" becomes "a\nb", and "\b0 " or a brace is then removed.
        text.replace(paragraph, QStringLiteral("\n"));
        text.remove(control);
        reContatos->setPlainText(text.trimmed());
    } else if (Qt::mightBeRichText(text)) {
        reContatos->setHtml(text);
    } else {
        reContatos->setPlainText(text);
    }
    return true;
}

} // namespace vesk
