#pragma once

#include "common/AppContext.h"
#include "masterdata/ListImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class PreviewModel;

// "导入商品/客户/供货商": chooses the kind and the file, shows how the file's columns are
// matched (a combo per column), previews every row's verdict and imports off the
// interface thread.
class ListImportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ListImportWindow(AppContext ctx, QWidget* parent = nullptr);
    static ListImportWindow* showOver(AppContext ctx, QWidget* parent);

    // The file chosen (what "选择文件" does after its dialog).
    void loadFile(const QString& path);
    // "导出模板" after its dialog.
    void saveTemplate(const QString& path);

public Q_SLOTS:
    void chooseFile();     // Command1
    void exportTemplate(); // Command2
    void importRows();     // Command3

private:
    ListImport::Kind kind() const;
    void kindChanged();
    void showMatching();
    void refreshPreview();
    QList<int> mapping() const;
    ListImport::Options options() const;
    void showCategoryLevels();

    AppContext m_ctx;
    QComboBox* m_kind = nullptr;     // Combo1
    QLineEdit* m_file = nullptr;     // Text1
    QTableWidget* m_match = nullptr; // DataGrid2
    QTableView* m_grid = nullptr;    // DataGrid1
    PreviewModel* m_model = nullptr;
    QCheckBox* m_create = nullptr;   // Check1
    QComboBox* m_level = nullptr;    // Combo2: where a single category column's new categories go
    QLabel* m_summary = nullptr;     // Label2
    QPushButton* m_import = nullptr; // Command3
    ListFile m_read;
    QString m_path;
    ListImport::Sheet m_sheet;
    ListImport::Preview m_preview;
};
