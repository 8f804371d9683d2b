#pragma once

#include <QValidator>

class QLineEdit;

namespace vesk {

/// Turns whatever is typed or pasted into an edit into upper case, as the
/// access codes, passwords and most codes of the system are.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;

    /// Installs one on `edit`.
    static void install(QLineEdit *edit);
};

} // namespace vesk
