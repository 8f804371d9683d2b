#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace vesk {

class Interaction;

/// "Contatos": the distributor's contacts file delivered with the
/// installation ("VARIZUR.CTS", rich or plain text).
class TfrmContato : public QDialog {
    Q_OBJECT
public:
    TfrmContato(const QString &programDir, Interaction &ui, QWidget *parent = nullptr);

    static QString contactsFile(const QString &programDir);
    /// Loads the file; false (after "Nenhum contato disponível!") when it
    /// is missing.
    bool Load();

    QTextEdit *reContatos = nullptr;
    QPushButton *btnOk = nullptr;

private:
    QString m_programDir;
    Interaction &m_ui;
};

} // namespace vesk
