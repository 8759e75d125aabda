#pragma once

#include <QObject>

class DeskDocumentState;
class DeskHeading;
class LineEntry;
class MoneyPanel;
class Prompter;
class PrintOptions;
class ProductPicker;
class QWidget;

// Selling from the keyboard across the desk's parts: the numeric rule in the number boxes,
// and Enter moving from the customer through the line to the money and on to printing.
class DeskKeys : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        DeskHeading* heading;
        ProductPicker* picker;
        LineEntry* entry;
        MoneyPanel* money;
        PrintOptions* print;
    };
    DeskKeys(const Parts& parts, const DeskDocumentState& state, Prompter& prompter, QObject* parent);

    // Tab in the order of keyboard-only selling.
    void setTabOrder(QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveOn(QObject* from);

    Parts m_parts;
    const DeskDocumentState& m_state;
};
