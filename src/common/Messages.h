#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

struct Session;

// Texts that many services put in their messages, made one way.
namespace Messages {

// A path or a user's text inside a message, cut to a readable length: its start and its
// end stay, the middle becomes "……".
QString shortened(const QString& text, qsizetype maxChars = 60);

// What separates a message from its detail; a message box shows the detail on request.
QString detailMarker();

// True when a database's or the system's text says the disk has no room left.
bool isDiskFull(const QString& engineText);
// What to do about it, in the operator's language.
QString diskFullAdvice();

// The text of a database failure when the connection to the server broke: what to check,
// with the server's address, then the engine's text.
QString connectionLost(const QString& serverAddress, const QString& engineText);
// The engine's text when the shop file is locked by another connection of this program (a
// window saving in the background): the advice is to wait for it, not to look for another
// computer.
QString lockedHere(const QString& engineText);
// The connection broke while an action was being committed and the server cannot yet say
// whether it was: the text says so and what to do.
QString commitUnknown(const QString& serverAddress);
// The server did not answer within `seconds` (frozen, or its machine gone): the action was
// ended and its connection given up, so nothing of it was stored.
QString serverNotAnswering(const QString& serverAddress, int seconds);

// A database refusal in the operator's language: what failed, that nothing was saved and
// what to try, with the engine's own text as the detail.
QString databaseError(const QString& what, const QString& engineText);
// A correction the engine refused: `what` (it says nothing changed), what helps when the
// disk is full or the database held, and the engine's own text as the detail.
QString notChanged(const QString& what, const QString& engineText);

// The refusal of text that is not valid Unicode (half a character, as a paste from a
// broken source can carry); nullopt when every text is sound.
std::optional<QString> invalidTextRefusal(std::initializer_list<QString> texts);
bool isValidText(const QString& text);

// The refusal of a name (product, customer, supplier, staff member, category, unit)
// holding a control character (ESC, NUL, a line break …), which no screen or slip shows
// and a printer may take as a command; nullopt when the name is fine.
std::optional<QString> nameProblem(const QString& name);
std::optional<QString> nameProblem(std::initializer_list<QString> names);

// Why a typed number (quantity, price, money) is refused, in the desk's words: a letter,
// a comma or a minus sign, a second point, a number too large. nullopt when the text is
// empty or a number a box may hold.
std::optional<QString> numberProblem(const QString& text);

// What a number box holds: any number, money (kept to the cent) or a quantity (kept to the
// millionth, as the store keeps it).
enum class NumberKind { Plain, Money, Quantity };
// numberProblem, and for money and quantities the refusal of more decimals than are kept
// (trailing zeros do not count): such a value would be rounded away without a word.
std::optional<QString> numberProblem(const QString& text, NumberKind kind);

// The refusal every administrator-only service gives an operator's session by itself;
// nullopt for an administrator.
std::optional<QString> administratorOnly(const Session& session);

} // namespace Messages
