#pragma once

#include <QTableView>

class QSqlQuery;
class QSqlQueryModel;

// The return's lines: those being entered, or the stored return's after its commit.
class ReturnLinesGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ReturnLinesGrid(QWidget* parent);

    void showLines(QSqlQuery&& lines);
    // The columns' headings, the row id hidden.
    void nameColumns();

private:
    QSqlQueryModel* m_model = nullptr;
};
