#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

class Prompter;

// Key rules of the entry boxes, as pure functions and as event filters for a line edit
// or the editor of a combo box. Only keys that type a character, Backspace and
// Enter/Return are judged; cursor movement, Tab, Escape, Delete, function keys and
// Ctrl/Alt/Meta shortcuts always pass, so the user can still move about and copy.

enum class NumericKey { Accept, MoveOn, Refuse };

// Numeric boxes (quantity, price, amount, money received): digits, "." and Backspace are
// accepted, Enter/Return moves on, any other character (minus and "/" included) is refused.
NumericKey numericKeyRule(int key, QStringView text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Whether text (for example a pasted value, which bypasses key events) holds only
// characters the numeric rule lets through. Empty text passes.
bool isNumericText(QStringView text);

// The allowed-character filter: the character passes when its upper-case form occurs in
// the upper-cased allowed text; Backspace ('\b') also passes when backspaceAllowed.
bool allowedCharacter(QChar ch, QStringView allowed, bool backspaceAllowed);

// The allowed-character rule applied to a key event. Enter/Return is judged as the
// character '\r', so it is dropped unless the allowed text contains it.
bool allowedKey(int key, QStringView text, Qt::KeyboardModifiers modifiers, QStringView allowed,
                bool backspaceAllowed);

// Applies numericKeyRule. A refused key is swallowed and explained through the prompter;
// Enter/Return is swallowed and moveOn() is emitted so that the window moves the focus.
class NumericKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit NumericKeyFilter(Prompter& prompter, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void moveOn(QObject* watched);

private:
    void refuse();

    Prompter& prompter_;
};

// Applies allowedKey: a key that does not pass is swallowed with a beep.
class AllowedCharsFilter : public QObject
{
    Q_OBJECT
public:
    AllowedCharsFilter(const QString& allowed, bool backspaceAllowed, Prompter& prompter,
                       QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString allowed_;
    bool backspaceAllowed_;
    Prompter& prompter_;
};
