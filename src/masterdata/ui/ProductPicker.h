#pragma once

#include "datastore/ShopChange.h"
#include "masterdata/ProductCatalog.h"

#include <QHash>

#include <QWidget>

class Database;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QSqlQueryModel;
class ClickLabel;

// The product picking lists that every screen which picks products shows the same way:
//
//   一级分类 | 二级分类 | 商品名称 | 速查
//   [level 1] [level 2]  [products] [keywords]
//   商品首号 [prefix]   ... (row for the screen's own widgets: bottomRow())
//
// Behaviour inside the picker:
// - choosing a first-level category puts its code into the prefix box and enables the
//   second-level list; typing one or two digits in the prefix box ("1" is taken as "01")
//   filters the products and the second-level list;
// - choosing a second-level category lists its products (first four code digits);
// - choosing a keyword lists the products whose name contains it;
// - choosing a product (click, or Enter in the list) emits productChosen and puts the
//   product list back to the prefix filter (every product when no prefix is set).
// The screen reacts to the signals (fill its fields, move the focus) and may call
// showNameSearch() while its name box is typed in.
//
// Every list is a lazy QSqlQueryModel: 100,000 products are paged, never loaded at once.
// Object names are per screen: the desk uses the defaults below, the back-office windows
// Names::backOffice().
class ProductPicker : public QWidget
{
    Q_OBJECT
public:
    struct Names
    {
        QString level1 = QStringLiteral("DataList1");
        QString level2 = QStringLiteral("DataList2");
        QString products = QStringLiteral("DataList3");
        QString keywords = QStringLiteral("DataList4");
        QString prefix = QStringLiteral("Text8");
        // Tooltip of the "速查" caption, which differs between screens.
        QString keywordTip;
        // Object name of the "速查" caption (double-click: keywordEditRequested).
        QString keywordLabel = QStringLiteral("Label_sucha");

        // The names the purchasing, inventory and images windows give their lists.
        static Names backOffice()
        {
            Names n;
            n.level1 = QStringLiteral("DataList7");
            n.level2 = QStringLiteral("DataList2");
            n.products = QStringLiteral("DataList1");
            n.keywords = QStringLiteral("DataList6");
            n.prefix = QStringLiteral("Text9");
            return n;
        }
    };

    ProductPicker(const Database& db, const Names& names, QWidget* parent = nullptr);

    QListView* level1View() const { return m_level1; }
    QListView* level2View() const { return m_level2; }
    QListView* productView() const { return m_products; }
    QListView* keywordView() const { return m_keywords; }
    QLineEdit* prefixBox() const { return m_prefix; }
    // "商品首号", which a screen may caption its own way.
    QLabel* prefixCaption() const { return m_prefixCaption; }
    // Every picker of the program reloads its lists: the catalogue changed under them.
    static void reloadEverywhere();
    // The grid of captions and lists (a screen may add a column, e.g. a picture).
    QGridLayout* grid() const { return m_grid; }
    // The row under the lists, after the prefix box, for the screen's own widgets.
    QHBoxLayout* bottomRow() const { return m_bottom; }

    // The normalised prefix currently filtering ("" when none).
    QString prefix() const { return m_currentPrefix; }
    // The product list shows every product, unfiltered (it follows changes on its own).
    bool showsAllProducts() const;

public Q_SLOTS:
    // Reloads every list from the database: all products, keywords, categories
    // ("刷新显示"). Errors are reported through failed().
    void reload();
    void showAllProducts();
    // Names containing the text (the screen's name box).
    void showNameSearch(const QString& text);
    // Back to the products of the current prefix (all products when none).
    void showPrefixFilter();
    // Sets the prefix box as if typed.
    void setPrefix(const QString& typed);
    // A screen's own product list (column 0 the name), e.g. the products of a unit.
    void showProducts(const ListQuery& list);

Q_SIGNALS:
    void level1Chosen(const QString& shouhao, const QString& entry);
    void level2Chosen(const QString& code4, const QString& entry);
    void productChosen(const QString& name);
    void keywordChosen(const QString& keyword);
    void keywordEditRequested();
    void failed(const QString& databaseMessage);

private:
    void bind(QSqlQueryModel* model, const ListQuery& list);
    // Reads again the lists showing what changed, each with the filter it shows and the
    // entry chosen in it where that entry is still there.
    void refresh(ShopChange::Kinds kinds);
    void rebindKeepingChoice(QListView* view, QSqlQueryModel* model);
    void prefixTyped(const QString& text);
    void chooseLevel1(const QModelIndex& index);
    void chooseLevel2(const QModelIndex& index);
    void chooseProduct(const QModelIndex& index);
    void chooseKeyword(const QModelIndex& index);

    ProductCatalog m_catalog;
    QListView* m_level1 = nullptr;
    QListView* m_level2 = nullptr;
    QListView* m_products = nullptr;
    QListView* m_keywords = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLabel* m_prefixCaption = nullptr;
    ClickLabel* m_keywordLabel = nullptr;
    QSqlQueryModel* m_level1Model = nullptr;
    QSqlQueryModel* m_level2Model = nullptr;
    QSqlQueryModel* m_productModel = nullptr;
    QSqlQueryModel* m_keywordModel = nullptr;
    QGridLayout* m_grid = nullptr;
    QHBoxLayout* m_bottom = nullptr;
    QString m_currentPrefix;
    QHash<const QSqlQueryModel*, ListQuery> m_shown; // what each list was last bound to
};
