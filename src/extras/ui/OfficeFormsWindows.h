#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QRadioButton;

// "yingyong" ("单据类型"): an empty document of the chosen slip type.
class BlankFormsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BlankFormsWindow(AppContext ctx, QWidget* parent = nullptr);
    static BlankFormsWindow* showOver(AppContext ctx, QWidget* desk);

public Q_SLOTS:
    // "关  闭": the stored paper and slip type are the desk's again.
    void restoreDefaults();

private:
    AppContext m_ctx;
    QList<QRadioButton*> m_options; // Option1..5
};

// "dayin7": the company letterhead.
class LetterheadWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LetterheadWindow(AppContext ctx, QWidget* parent = nullptr);
    static LetterheadWindow* showOver(AppContext ctx, QWidget* desk);
};

// "dayin8" ("打印办公用品申领单"): the office supplies requisition.
class RequisitionWindow : public QDialog
{
    Q_OBJECT
public:
    explicit RequisitionWindow(AppContext ctx, QWidget* parent = nullptr);
    static RequisitionWindow* showOver(AppContext ctx, QWidget* desk);
};
