/*
 * Builds the about dialog from AboutInfo. It shows the program's name and version in a large bold
 * label, the licence, the data folder and database taken from the AppContext, and a read-only
 * table of the libraries in use. showOver hands FormHelpers::showSingle the slot held by
 * openDialog and a factory for a new dialog. The constructor ends by sizing the dialog from its
 * own size hint through ScreenFit::resizeWithin.
 */
#include "maintenance/ui/AboutDialog.h"

#include "widgets/FormHelpers.h"
#include "widgets/ScreenFit.h"
#include "maintenance/AboutInfo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A function-local static slot. QPointer turns null by itself once the dialog it tracks is
// destroyed.
QPointer<AboutDialog>& openDialog()
{
    static QPointer<AboutDialog> dialog;
    return dialog;
}

// The operator can select these labels with the mouse to copy a path or the licence. Word wrap
// keeps long folder paths within the dialog's width.
QLabel* selectable(const QString& text, QWidget* parent, const char* name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

} // namespace

AboutDialog::AboutDialog(AppContext ctx, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("guanyu"));
    setWindowTitle(tr("关于"));
    auto* layout = new QVBoxLayout(this);

    auto* name = new QLabel(AboutInfo::programName() + QStringLiteral("  ") + AboutInfo::version(), this);
    name->setObjectName(QStringLiteral("Label_name"));
    QFont f = name->font();
    // Six points above the label's inherited size, so the name stands out over every other line.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    name->setFont(f);
    layout->addWidget(name);
    layout->addWidget(selectable(AboutInfo::licence(), this, "Label_licence"));

    auto* where = new QFormLayout;
    where->addRow(tr("数据文件夹："), selectable(AboutInfo::dataFolder(ctx.folder), this, "Label_folder"));
    where->addRow(tr("数据库："), selectable(AboutInfo::database(ctx.db), this, "Label_database"));
    layout->addLayout(where);

    layout->addWidget(new QLabel(tr("本软件使用的程序库和字体："), this));
    const QList<AboutInfo::Library> libraries = AboutInfo::libraries(ctx.db);
    // The row count comes from the list. The four columns match the cells array filled below.
    auto* table = new QTableWidget(int(libraries.size()), 4, this);
    table->setObjectName(QStringLiteral("Grid_libraries"));
    table->setHorizontalHeaderLabels({tr("名称"), tr("版本"), tr("许可证"), tr("用途")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Reached by Tab, so that the keyboard can scroll it on a small screen.
    table->setFocusPolicy(Qt::TabFocus);
    // Tab leaves the table instead of stepping from cell to cell, so one Tab press moves past it.
    table->setTabKeyNavigation(false);
    for (int r = 0; r < libraries.size(); ++r) {
        const AboutInfo::Library& l = libraries.at(r);
        const QString cells[] = {l.name, l.version, l.licence, l.use};
        for (int c = 0; c < 4; ++c)
            table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumWidth(720);
    // Whole where the screen has room; on a small screen the list scrolls.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The minimum height shows up to four rows. With ten libraries and rows 30 pixels high,
    // fewRows is 4 × 30 = 120, and the header height and both frame edges are added to it. With no
    // libraries it is the header alone.
    const int fewRows = std::min(4, table->rowCount()) * table->verticalHeader()->defaultSectionSize();
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() + fewRows + 2 * table->frameWidth());
    // Stretch factor 1 gives the table all the extra height.
    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* close = FormHelpers::button(QStringLiteral("Command1"), tr("关闭"), this);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Focus starts on 关闭, so Enter or Space closes the dialog at once.
    close->setFocus();
    ScreenFit::resizeWithin(this, sizeHint());
}

AboutDialog* AboutDialog::showOver(AppContext ctx, QWidget* desk)
{
    // The factory captures ctx and desk by reference, so it can only be called while showOver is
    // still running.
    return FormHelpers::showSingle(openDialog(), [&] { return new AboutDialog(ctx, desk); });
}
