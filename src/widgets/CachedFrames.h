#pragma once

#include <initializer_list>

class QAbstractItemView;
class QLineEdit;

// Boxes that are emptied and filled all day (the desk's line and totals) draw their frame
// and background from an image kept per size, state and palette instead of stroking the
// style's rounded frame again on every repaint. The image is drawn on the colour the box
// stands on, so it is used only where that colour is plain and the painting is a plain
// copy to the screen's image; anywhere else the style draws as usual.
namespace CachedFrames {
void use(std::initializer_list<QLineEdit*> boxes);
// The same for a grid's plain text cells, kept per text, size and colours: a grid painted
// again (scrolled, uncovered, read again) draws each cell it has shown as a copy.
void useForCells(QAbstractItemView* grid);
}
