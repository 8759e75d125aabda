#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QComboBox;
class QSqlQueryModel;

// "xiugaixinxi" (商品关键字设定): keeps the product keywords of the "速查" lists.
class KeywordEditor : public QDialog
{
    Q_OBJECT
public:
    explicit KeywordEditor(AppContext ctx, QWidget* parent = nullptr);
    static KeywordEditor* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void addKeyword();    // Command10 "确认增加"
    void removeKeyword(); // Command11 "删除"

Q_SIGNALS:
    // The keyword list changed: the picking windows reload theirs.
    void keywordsChanged();

private:
    void reloadList();

    AppContext m_ctx;
    QComboBox* m_keyword = nullptr; // DataCombo5
    QSqlQueryModel* m_model = nullptr;
};
