/*
 * Validator that upper-cases input in place and accepts anything; install() parents it to its
 * edit.
 */
#include "UpperCaseValidator.h"

#include <QLineEdit>

namespace vesk {

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    input = input.toUpper();
    return Acceptable;
}

void UpperCaseValidator::install(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

} // namespace vesk
