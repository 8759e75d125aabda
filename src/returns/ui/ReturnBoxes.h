#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

// The return window's drop-down boxes: typed into freely, their lists read from the shop.
namespace ReturnBoxes {

QComboBox* combo(const char* name, QWidget* parent);
// The list replaced; the box keeps the text it shows.
void fill(QComboBox* box, const QStringList& entries);
// Typed in or with its list open: a list read now would upset the typing.
bool typing(const QComboBox* box);

} // namespace ReturnBoxes
