#pragma once

#include "inventory/StockCount.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QComboBox;
class QListWidget;
class QRadioButton;
class CountRowsModel;
class QTableView;

// The counting part of "库存盘点": the quantity box with "替换"/"累加", the scan box (a
// scan adds 1; with a quantity typed first, the quantity goes to the scanned product), the
// last entry's outcome (with the products whose names hold a text that named none), and
// the counted lines of this counter or of all.
class CountEntryPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CountEntryPanel(QWidget* parent);

    QString quantityText() const;
    // The unit the quantity is typed in; empty: the base unit, or the pack a barcode names.
    QString unitText() const;
    // The unit box shows only in a shop with packs (from the moment it has them); it offers
    // the units of the product last entered.
    void setUnitsInUse(bool inUse);
    void offerUnits(const QStringList& units);
    StockCount::Entry mode() const;
    bool mineOnly() const;

    void showLines(const QList<CountedLine>& lines, bool blind);
    // The outcome of the last entry, in the status line: a refusal never takes the focus
    // from the scan box.
    void showOutcome(const QString& text, bool done);
    // After an entry: both boxes emptied, the scan box ready for the next.
    void entryTaken();
    // After a refusal: the scan box emptied for the next scan; a bad quantity is kept,
    // chosen, to be typed again.
    void entryRefused(bool badQuantity);
    // Products whose names hold what was typed: chosen with the arrows and Enter.
    void offerNames(const QStringList& names);
    void setOpen(bool open);
    void focusScanBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void submitted(const QString& product);
    void shownLinesChanged();

private:
    QLineEdit* m_quantity = nullptr; // Text_shuliang
    QComboBox* m_unit = nullptr;     // Combo_danwei
    QWidget* m_unitCaption = nullptr;
    QRadioButton* m_add = nullptr;   // Option_leijia
    QRadioButton* m_replace = nullptr; // Option_tihuan
    QLineEdit* m_scan = nullptr;     // Text_saomiao
    QLabel* m_status = nullptr;      // Label_zhuangtai
    QListWidget* m_found = nullptr;  // List_zhaodao
    QRadioButton* m_mine = nullptr;  // Option_benren
    QRadioButton* m_all = nullptr;   // Option_quanbu
    CountRowsModel* m_rows = nullptr;
    QTableView* m_lines = nullptr;   // Grid_mingxi
};
