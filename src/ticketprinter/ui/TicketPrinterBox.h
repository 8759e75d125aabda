#pragma once

#include "common/AppContext.h"
#include "ticketprinter/TicketPrinterSettings.h"

#include <QGroupBox>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "小票打印机" on the print settings screen: where this till's thermal printer is, its paper
// width, text or picture, the cash drawer after a sale, and a test ticket.
class TicketPrinterBox : public QGroupBox
{
    Q_OBJECT
public:
    TicketPrinterBox(AppContext ctx, QWidget* parent);

    void showSettings(const TicketPrinterSettings& settings);
    // What the boxes say now, stored or not.
    TicketPrinterSettings settings() const;

    // Tells what to correct, its box focused; true when the boxes can be stored.
    bool check() { return checked(settings()); }
    // Checks what the boxes say and stores it in this till's settings file; false (after
    // a message, the wrong box focused) when it was not stored.
    bool save();

public Q_SLOTS:
    void printTest(); // "测试打印"

private:
    void kindChosen();
    // Tells what to correct and focuses its box; false when there was something.
    bool checked(const TicketPrinterSettings& s);

    AppContext m_ctx;
    QComboBox* m_kind = nullptr;
    QComboBox* m_queue = nullptr;
    QLineEdit* m_device = nullptr;
    QLineEdit* m_address = nullptr;
    QButtonGroup* m_paper = nullptr;
    QButtonGroup* m_mode = nullptr;
    QCheckBox* m_drawer = nullptr;
    QPushButton* m_test = nullptr;
};
