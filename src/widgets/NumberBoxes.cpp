/*
 * Holds each number box to a valid number. The last text that passed is kept as a dynamic property
 * on the box, and a failing text is replaced by it before the prompter explains why. guard()
 * stores the starting text and hooks keep() to both edit signals, so every change is judged.
 */
#include "widgets/NumberBoxes.h"

#include "common/Prompter.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalBlocker>

namespace NumberBoxes {
namespace {

const char* const kLastGood = "numberBoxLastGood";

} // namespace

bool keep(QLineEdit* box, Prompter& prompter, Messages::NumberKind kind, bool minusAllowed)
{
    QString text = box->text().trimmed();
    // The minus is stripped only for judging; the stored good text keeps it as typed.
    if (minusAllowed && text.startsWith(QLatin1Char('-')))
        text = text.mid(1);
    const auto problem = Messages::numberProblem(text, kind);
    if (!problem) {
        box->setProperty(kLastGood, box->text());
        return true;
    }
    {
        // Blocked so that putting the old text back fires no textChanged and does not run keep() a
        // second time.
        const QSignalBlocker block(box);
        box->setText(box->property(kLastGood).toString());
    }
    prompter.inform(*problem, QCoreApplication::translate("NumberBoxes", "提示"), Prompter::Icon::Stop);
    return false;
}

void guard(QLineEdit* box, Prompter& prompter, Messages::NumberKind kind, bool minusAllowed)
{
    box->setProperty(kLastGood, box->text());
    // Both signals: a window may work on either, and whichever comes first is judged first.
    const auto check = [box, &prompter, kind, minusAllowed] { keep(box, prompter, kind, minusAllowed); };
    QObject::connect(box, &QLineEdit::textEdited, box, check);
    QObject::connect(box, &QLineEdit::textChanged, box, check);
}

} // namespace NumberBoxes
