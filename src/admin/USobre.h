#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vesk {

class IniFile;

/// "Sobre": the program's version and build date, and the particulars of
/// the machine and the installation that support asks for.
class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    TfrmSobre(const QString &programDir, const IniFile &config, QWidget *parent = nullptr);

    /// The lines of the text area: each label padded with "." to 37
    /// characters, ": ", the value padded to 10.
    static QStringList Particulars(const QString &programDir, const IniFile &config);
    static QString line(const QString &label, const QString &value);

    QLabel *lblVersao = nullptr;
    QPlainTextEdit *mmoInfo = nullptr;
    QPushButton *btnOk = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step = 0;
};

} // namespace vesk
