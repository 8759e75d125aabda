#pragma once

#include "common/AppContext.h"
#include "maintenance/CompanyTexts.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// "shuoming" ("公司名称"): the company name and the two note lines of the slips, one a line
// in the notes box, and the address and telephone printed under the name.
class CompanyTextsWindow : public QDialog
{
    Q_OBJECT
public:
    // Told after "确 定" stored the texts.
    using Saved = std::function<void()>;

    CompanyTextsWindow(AppContext ctx, Saved saved, QWidget* parent = nullptr);

    static CompanyTextsWindow* showOver(AppContext ctx, QWidget* desk, Saved saved);

public Q_SLOTS:
    void confirm(); // "确 定"

private:
    AppContext m_ctx;
    Saved m_saved;
    CompanyTexts m_texts;
    QPlainTextEdit* m_notes = nullptr; // Text2
    QLineEdit* m_address = nullptr;    // Text3
    QLineEdit* m_phone = nullptr;      // Text4
};
