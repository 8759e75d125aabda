/*
 * Checks the rules for numeric and restricted-character keys, first as plain functions and then
 * through the event filters that apply them. The fixture sends key presses and input-method
 * commits straight to a bare QObject. A RecordingPrompter captures the messages and beeps, so no
 * window is needed. sendEvent returning true means a filter swallowed the event.
 */
#include "common/KeyFilter.h"
#include "common/Prompter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

struct Key
{
    int key;
    const char* text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

QString textOf(const Key& k)
{
    return QString::fromUtf8(k.text);
}

} // namespace

// Digits, the point and backspace are accepted with or without the keypad modifier. Return and
// Enter give MoveOn, and other typed text is refused, minus included. Ctrl+V is accepted although
// its text is "v", while a plain "a" is refused.
TEST(KeyFilter, NumericRule)
{
    struct Case { Key key; NumericKey expected; };
    const Case cases[] = {
        {{Qt::Key_0, "0"}, NumericKey::Accept},
        {{Qt::Key_9, "9"}, NumericKey::Accept},
        {{Qt::Key_5, "5", Qt::KeypadModifier}, NumericKey::Accept},
        {{Qt::Key_Period, "."}, NumericKey::Accept},
        {{Qt::Key_Backspace, "\b"}, NumericKey::Accept},
        {{Qt::Key_Return, "\r"}, NumericKey::MoveOn},
        {{Qt::Key_Enter, "\r", Qt::KeypadModifier}, NumericKey::MoveOn},
        {{Qt::Key_Minus, "-"}, NumericKey::Refuse},
        {{Qt::Key_Slash, "/"}, NumericKey::Refuse},
        {{Qt::Key_Comma, ","}, NumericKey::Refuse},
        {{Qt::Key_Space, " "}, NumericKey::Refuse},
        {{Qt::Key_A, "a"}, NumericKey::Refuse},
        {{Qt::Key_A, "A", Qt::ShiftModifier}, NumericKey::Refuse},
        {{Qt::Key_Exclam, "!", Qt::ShiftModifier}, NumericKey::Refuse},
        {{0, "中"}, NumericKey::Refuse},
        // Keys that type nothing, and shortcuts, keep working.
        {{Qt::Key_Left, ""}, NumericKey::Accept},
        {{Qt::Key_Home, ""}, NumericKey::Accept},
        {{Qt::Key_Delete, "\x7f"}, NumericKey::Accept},
        {{Qt::Key_Tab, "\t"}, NumericKey::Accept},
        {{Qt::Key_Escape, "\x1b"}, NumericKey::Accept},
        {{Qt::Key_C, "\x03", Qt::ControlModifier}, NumericKey::Accept},
        {{Qt::Key_V, "v", Qt::ControlModifier}, NumericKey::Accept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key.key << " text '" << c.key.text << "'");
        EXPECT_EQ(numericKeyRule(c.key.key, textOf(c.key), c.key.modifiers), c.expected);
    }
}

// Only ASCII digits and points pass, and the empty text does too.
TEST(KeyFilter, NumericText)
{
    EXPECT_TRUE(isNumericText(u"123.45"));
    EXPECT_TRUE(isNumericText(u""));
    EXPECT_FALSE(isNumericText(u"-5"));
    EXPECT_FALSE(isNumericText(u"1 000"));
    EXPECT_FALSE(isNumericText(u"１２"));
}

// Character and set are compared case-insensitively. Backspace passes only when its flag is on,
// and an empty set refuses a letter.
TEST(KeyFilter, AllowedCharacters)
{
    struct Case { QChar ch; const char* allowed; bool backspace; bool passes; };
    const Case cases[] = {
        {u'5', "0123456789.", true, true},
        {u'.', "0123456789.", true, true},
        {u'\b', "0123456789.", true, true},
        {u'\b', "0123456789.", false, false},
        {u'-', "0123456789.", true, false},
        {u'a', "0123456789.", true, false},
        {u'b', "ABC", false, true},     // compared case-insensitively both ways
        {u'B', "abc", false, true},
        {u'd', "ABC", false, false},
        {QChar(0x4E2D), "ABC", false, false},
        {QChar(0x4E2D), "中文", false, true},
        {u'x', "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "char " << int(c.ch.unicode()) << " in '" << c.allowed << "'");
        EXPECT_EQ(allowedCharacter(c.ch, QString::fromUtf8(c.allowed), c.backspace), c.passes);
    }
}

// Every character of the text must be in the set, so "1a" fails as a whole. Keys that type
// nothing, and Ctrl shortcuts, pass. Return passes only when \r is in the set, as the next lines
// show.
TEST(KeyFilter, AllowedKeys)
{
    const QString discount = QStringLiteral("0123456789.");
    struct Case { Key key; bool passes; };
    const Case cases[] = {
        {{Qt::Key_8, "8"}, true},
        {{Qt::Key_Backspace, "\b"}, true},
        {{Qt::Key_Minus, "-"}, false},
        {{Qt::Key_Return, "\r"}, false},  // Enter is a character of the rule, not in the text
        {{Qt::Key_Right, ""}, true},
        {{Qt::Key_Delete, "\x7f"}, true},
        {{Qt::Key_A, "a", Qt::ControlModifier}, true},
        {{0, "12"}, true},
        {{0, "1a"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key.key << " text '" << c.key.text << "'");
        EXPECT_EQ(allowedKey(c.key.key, textOf(c.key), c.key.modifiers, discount, true), c.passes);
    }
    EXPECT_FALSE(allowedKey(Qt::Key_Backspace, u"\b", Qt::NoModifier, discount, false));
    EXPECT_TRUE(allowedKey(Qt::Key_Return, u"\r", Qt::NoModifier, discount + u'\r', false));
}

class KeyFilterEvents : public ::testing::Test
{
protected:
    // A key press the way the line edit would get it; true when a filter swallowed it.
    bool press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return QCoreApplication::sendEvent(&box, &event);
    }
    bool commit(const QString& text)
    {
        // An input method delivers finished text as a commit string, not as key presses, so this
        // path is checked on its own.
        QInputMethodEvent event;
        event.setCommitString(text);
        return QCoreApplication::sendEvent(&box, &event);
    }

    QObject box;
    RecordingPrompter prompter;
};

// A refused key shows one message with a stop icon. Enter is swallowed, emits moveOn with the
// watched object and shows nothing, so the count stays at 1. Committed "五" is refused with a
// second message, and "5" passes.
TEST_F(KeyFilterEvents, NumericFilterRefusesWithMessageAndMovesOnAtEnter)
{
    NumericKeyFilter filter(prompter);
    QList<QObject*> movedFrom;
    QObject::connect(&filter, &NumericKeyFilter::moveOn, [&](QObject* watched) { movedFrom << watched; });
    box.installEventFilter(&filter);

    // false means the filter let the key through to box.
    EXPECT_FALSE(press(Qt::Key_7, QStringLiteral("7")));
    EXPECT_FALSE(press(Qt::Key_Left, QString()));
    EXPECT_TRUE(prompter.entries.isEmpty());

    EXPECT_TRUE(press(Qt::Key_Minus, QStringLiteral("-")));
    ASSERT_EQ(prompter.entries.size(), 1);
    const auto& shown = prompter.entries.constFirst();
    EXPECT_EQ(shown.kind, RecordingPrompter::Entry::Message);
    EXPECT_EQ(shown.text, QStringLiteral("不能输入字符，只能输入数字。"));
    EXPECT_EQ(shown.title, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, Prompter::Icon::Stop);

    EXPECT_TRUE(press(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(movedFrom, QList<QObject*>{&box});
    EXPECT_EQ(prompter.entries.size(), 1);

    // Chinese typed through an input method arrives as committed text, not as key presses.
    EXPECT_TRUE(commit(QStringLiteral("五")));
    EXPECT_EQ(prompter.entries.size(), 2);
    EXPECT_FALSE(commit(QStringLiteral("5")));
}

// This filter refuses with a beep only: the refused key and the refused commit beep once each, and
// no text is recorded.
TEST_F(KeyFilterEvents, AllowedCharsFilterBeepsAndDrops)
{
    AllowedCharsFilter filter(QStringLiteral("0123456789."), true, prompter);
    box.installEventFilter(&filter);

    EXPECT_FALSE(press(Qt::Key_8, QStringLiteral("8")));
    EXPECT_FALSE(press(Qt::Key_Backspace, QStringLiteral("\b")));
    EXPECT_EQ(prompter.beeps(), 0);

    EXPECT_TRUE(press(Qt::Key_X, QStringLiteral("x")));
    EXPECT_TRUE(commit(QStringLiteral("折")));
    EXPECT_EQ(prompter.beeps(), 2);
    EXPECT_TRUE(prompter.texts().isEmpty());
}
