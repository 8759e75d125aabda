#pragma once

#include "common/AppContext.h"

#include <QDialog>

// The about screen of "帮助": the program and its version, the data folder and database in
// use, and the libraries the program is built on with their licences.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(AppContext ctx, QWidget* parent = nullptr);

    static AboutDialog* showOver(AppContext ctx, QWidget* desk);
};
