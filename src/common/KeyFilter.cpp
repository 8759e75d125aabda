/*
 * Pure rule functions judge a key from its code, text and modifiers, and the two QObject filters
 * apply them to KeyPress and InputMethod events. A filter swallows a refused event by returning
 * true and hands every other event on to QObject::eventFilter. NumericKeyFilter explains a refusal
 * through the prompter and turns Enter into the moveOn signal, while AllowedCharsFilter only
 * beeps.
 */
#include "common/KeyFilter.h"

#include "common/Prompter.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isShortcut(Qt::KeyboardModifiers modifiers)
{
    // The masked flags convert to bool; Shift is not in the mask, so a shifted character such as
    // 'A' is still judged by its text.
    return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool typesCharacter(QStringView text)
{
    // Keys whose text is empty (arrows, function keys) or holds only non-printing characters (Tab,
    // Escape, Delete) give false, which is what lets them pass both rules.
    for (const QChar ch : text)
        if (ch.isPrint())
            return true;
    return false;
}

bool isNumericChar(QChar ch)
{
    return (ch >= u'0' && ch <= u'9') || ch == u'.';
}

} // namespace

NumericKey numericKeyRule(int key, QStringView text, Qt::KeyboardModifiers modifiers)
{
    if (isEnter(key))
        return NumericKey::MoveOn;
    // Backspace is accepted by its key code before its text, a '\b', is looked at.
    if (key == Qt::Key_Backspace || isShortcut(modifiers) || !typesCharacter(text))
        return NumericKey::Accept;
    // Exactly one character must be typed: "5" and "." pass, while "-", "/" and any text of two
    // characters, even two digits, are refused.
    return text.size() == 1 && isNumericChar(text[0]) ? NumericKey::Accept : NumericKey::Refuse;
}

bool isNumericText(QStringView text)
{
    for (const QChar ch : text)
        if (!isNumericChar(ch))
            return false;
    return true;
}

bool allowedCharacter(QChar ch, QStringView allowed, bool backspaceAllowed)
{
    if (ch == u'\b' && backspaceAllowed)
        return true;
    // Both sides are upper-cased on every call, so an allowed text of "abc" also lets 'A' through.
    return allowed.toString().toUpper().contains(QString(ch).toUpper());
}

bool allowedKey(int key, QStringView text, Qt::KeyboardModifiers modifiers, QStringView allowed,
                bool backspaceAllowed)
{
    if (key == Qt::Key_Backspace)
        return allowedCharacter(u'\b', allowed, backspaceAllowed);
    if (isEnter(key))
        return allowedCharacter(u'\r', allowed, backspaceAllowed);
    // Shortcuts and keys that type nothing pass before any character is checked.
    if (isShortcut(modifiers) || !typesCharacter(text))
        return true;
    for (const QChar ch : text)
        if (!allowedCharacter(ch, allowed, backspaceAllowed))
            return false;
    return true;
}

NumericKeyFilter::NumericKeyFilter(Prompter& prompter, QObject* parent)
    : QObject(parent), prompter_(prompter)
{
}

void NumericKeyFilter::refuse()
{
    prompter_.inform(tr("不能输入字符，只能输入数字。"), tr("提示"), Prompter::Icon::Stop);
}

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Each of the three rule outcomes returns, so a key press never reaches the code below.
        switch (numericKeyRule(key->key(), key->text(), key->modifiers())) {
        case NumericKey::Accept:
            return false;
        case NumericKey::MoveOn:
            Q_EMIT moveOn(watched);
            return true;
        case NumericKey::Refuse:
            refuse();
            return true;
        }
    }
    // Text committed by an input method (Chinese typing) never arrives as key presses.
    if (event->type() == QEvent::InputMethod) {
        // An empty commit string passes isNumericText, so input method events that carry no
        // committed text are not refused.
        if (!isNumericText(static_cast<QInputMethodEvent*>(event)->commitString())) {
            refuse();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

AllowedCharsFilter::AllowedCharsFilter(const QString& allowed, bool backspaceAllowed, Prompter& prompter,
                                       QObject* parent)
    : QObject(parent), allowed_(allowed), backspaceAllowed_(backspaceAllowed), prompter_(prompter)
{
}

bool AllowedCharsFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Stays true for every other event type, so those always go on to the base filter.
    bool passes = true;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        passes = allowedKey(key->key(), key->text(), key->modifiers(), allowed_, backspaceAllowed_);
    } else if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
        // The first refused character makes passes false for good, and one bad character refuses
        // the whole commit.
        for (const QChar ch : commit)
            passes = passes && allowedCharacter(ch, allowed_, backspaceAllowed_);
    }
    if (!passes) {
        prompter_.beep();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
