#pragma once

#include "common/AppContext.h"

#include <QGroupBox>

class DeskDocumentState;
class QButtonGroup;
class QLineEdit;
class QPushButton;

// "打印选项": the kind of slip the committed document prints as, and the buttons that
// print it, print its ticket or preview it. The kind follows the stored print settings.
class PrintOptions : public QGroupBox
{
    Q_OBJECT
public:
    PrintOptions(AppContext ctx, QWidget* parent);

    QPushButton* printButton() const { return m_print; }
    QPushButton* ticketButton() const { return m_ticket; }
    QPushButton* drawerButton() const { return m_drawer; }
    // "开钱箱" is there for an administrator only.
    void showDrawerButton(bool shown);

    void applyState(const DeskDocumentState& state);
    // The option captioned `caption` is chosen (none when empty).
    void preselect(const QString& caption);
    // The stored default slip type's option.
    void showSettings();

Q_SIGNALS:
    void printRequested(bool ticket);
    void previewRequested();
    void drawerRequested();

private:
    void optionChosen(int id);

    AppContext m_ctx;
    QButtonGroup* m_options = nullptr;
    QLineEdit* m_customTitle = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_ticket = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_drawer = nullptr;
};
