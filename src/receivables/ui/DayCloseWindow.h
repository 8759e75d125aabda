#pragma once

#include "common/AppContext.h"
#include "receivables/DayClose.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "交班日结": the shift of a day and operator as it stands, the cash counted against it,
// the close stored, and the closes of the day shown and printed again.
class DayCloseWindow : public QDialog
{
    Q_OBJECT
public:
    DayCloseWindow(AppContext ctx, QWidget* parent = nullptr);

    static DayCloseWindow* showOver(AppContext ctx, QWidget* desk);

    // Replaces the printer (tests): the sheet or ticket lines a print would send.
    using SheetHook = std::function<void(const ListSheet&)>;
    using TicketHook = std::function<void(const QStringList&)>;
    void setPrintHooks(SheetHook sheet, TicketHook ticket);

public Q_SLOTS:
    void count();      // "计算"
    void closeShift(); // "日结"
    void printList();  // "打印"
    void printTicket(); // "打印小票"

private:
    void loadDay();
    void showFigures(const DayClose::Close& c, bool stored);
    void showDifference();
    void fitRows(int rows);
    DayClose::Close shown() const;

    AppContext m_ctx;
    QLineEdit* m_day = nullptr;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_float = nullptr;
    QTableWidget* m_figures = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_expected = nullptr;
    QLineEdit* m_counted = nullptr;
    QLabel* m_difference = nullptr;
    QComboBox* m_closes = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_ticket = nullptr;
    QList<DayClose::Close> m_stored;
    std::optional<DayClose::Close> m_shown; // the figures on screen
    bool m_shownStored = false;
    SheetHook m_sheetHook;
    TicketHook m_ticketHook;
};
