/*
 * Attaches one picture to each product: the picker on the left chooses a product by name, "浏览"
 * chooses a jpg file shown in the left preview, "保存图像" copies it into the store and "删除图像" removes
 * the stored one. The name in m_name is the key for every store action, and a ProductPictureStore
 * is built for each action over the data folder's image directory. Questions and results go
 * through the context's prompter; failures, picker errors included, are shown as warnings.
 * showOver keeps only one such window open at a time.
 */
#include "inventory/ui/ImagesWindow.h"

#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "inventory/ProductPictureStore.h"
#include "inventory/ui/PicturePreview.h"
#include "masterdata/ui/ProductPicker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The static QPointer turns null once the window is destroyed, so it never refers to a deleted
// window.
QPointer<ImagesWindow>& openWindow()
{
    static QPointer<ImagesWindow> window;
    return window;
}

using FormHelpers::button;

} // namespace

// Qt::Window makes it a separate top-level window although it has a parent.
ImagesWindow::ImagesWindow(AppContext ctx, QWidget* parent) : QWidget(parent, Qt::Window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("tuxiang"));
    setWindowTitle(tr("图像管理"));

    ProductPicker::Names names = ProductPicker::Names::backOffice();
    m_picker = new ProductPicker(ctx.db, names, this);
    // This window picks by category, code prefix and name only.
    m_picker->keywordView()->hide();
    // The caption is looked up by the object name the picker was given; when none is found nothing
    // more is hidden.
    if (QWidget* keywordCaption = m_picker->findChild<QWidget*>(names.keywordLabel))
        keywordCaption->hide();
    m_picker->grid()->setColumnStretch(3, 0);
    m_picker->bottomRow()->addStretch();

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text2"));
    m_name->setReadOnly(true);
    m_source = new QLineEdit(this);
    m_source->setObjectName(QStringLiteral("Text1"));
    m_source->setReadOnly(true);
    m_sourcePreview = new PicturePreview(QStringLiteral("Image1"), QSize(240, 200), this);
    m_storedPreview = new PicturePreview(QStringLiteral("Image2"), QSize(240, 200), this);

    auto* browseButton = button(QStringLiteral("Command1"), tr("浏览"), this);
    auto* saveButton = button(QStringLiteral("Command2"), tr("保存图像"), this);
    auto* cancelButton = button(QStringLiteral("Command3"), tr("取消"), this);
    auto* deleteButton = button(QStringLiteral("Command5"), tr("删除图像"), this);
    auto* closeButton = button(QStringLiteral("Command4"), tr("关闭"), this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(tr("商品名称及规格"), this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(tr("图像文件"), this), 1, 0);
    fields->addWidget(m_source, 1, 1);
    fields->addWidget(browseButton, 1, 2);

    auto* previews = new QGridLayout;
    previews->addWidget(new QLabel(tr("选中的图像"), this), 0, 0, Qt::AlignHCenter);
    previews->addWidget(new QLabel(tr("已存的商品图像"), this), 0, 1, Qt::AlignHCenter);
    previews->addWidget(m_sourcePreview, 1, 0);
    previews->addWidget(m_storedPreview, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {saveButton, cancelButton, deleteButton, closeButton})
        buttons->addWidget(b);

    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addLayout(previews);
    right->addStretch();
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_picker, 3);
    layout->addLayout(right, 2);
    resize(960, 460);

    connect(m_picker, &ProductPicker::productChosen, this, &ImagesWindow::chooseProduct);
    connect(m_picker, &ProductPicker::failed, this, [this](const QString& text) {
        informDatabaseError(m_ctx.prompter, text);
    });
    connect(browseButton, &QPushButton::clicked, this, &ImagesWindow::browse);
    connect(saveButton, &QPushButton::clicked, this, &ImagesWindow::savePicture);
    connect(cancelButton, &QPushButton::clicked, this, &ImagesWindow::cancel);
    connect(deleteButton, &QPushButton::clicked, this, &ImagesWindow::deletePicture);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    // The load comes after the connections, so a failure during it already reaches the prompter.
    m_picker->reload();
}

ImagesWindow* ImagesWindow::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new ImagesWindow(ctx, parent); });
}

void ImagesWindow::chooseProduct(const QString& name)
{
    m_name->setText(name);
    m_storedPreview->showFile(ProductPictureStore(m_ctx.folder.imageDir()).pictureOf(name));
}

void ImagesWindow::browse()
{
    QString path;
    // When m_chooser is set it supplies the path in place of the file dialog.
    if (m_chooser) {
        path = m_chooser(this);
    } else {
        // The first browse starts in the user's pictures folder; later ones start in the folder of
        // the file last chosen.
        const QString start = m_source->text().isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                  : QFileInfo(m_source->text()).absolutePath();
        path = QFileDialog::getOpenFileName(this, tr("选择商品图像"), start, tr("图像(*.jpg)"));
    }
    // An empty path, as from a cancelled dialog, leaves the chosen file and its preview unchanged.
    if (path.isEmpty())
        return;
    m_source->setText(path);
    m_sourcePreview->showFile(path);
}

void ImagesWindow::savePicture()
{
    const QString name = m_name->text();
    const QString source = m_source->text();
    const ProductPictureStore store(m_ctx.folder.imageDir(), &m_ctx.session);
    // Both a product and a source file are needed; the fields are checked before anything is asked
    // or written.
    if (source.isEmpty() || name.isEmpty()) {
        m_ctx.prompter.inform(ProductPictureStore::missingInputMessage(), tr("提示"), Prompter::Icon::Exclamation);
        return;
    }
    bool replace = false;
    // An existing picture is replaced only after the user agrees; declining stops here with
    // nothing written.
    if (!store.pictureOf(name).isEmpty()) {
        if (!m_ctx.prompter.ask(ProductPictureStore::replaceQuestion(name), tr("提示")))
            return;
        replace = true;
    }
    const ProductPictureStore::Result r = store.save(source, name, replace);
    if (!r.ok) {
        m_ctx.prompter.inform(r.message, tr("警告"), Prompter::Icon::Exclamation);
        return;
    }
    // After the message, cancel empties both previews and both fields, ready for the next product.
    m_storedPreview->showFile(r.path);
    m_ctx.prompter.inform(r.message, tr("提示"), Prompter::Icon::Information);
    cancel();
}

void ImagesWindow::cancel()
{
    m_sourcePreview->clearPicture();
    m_storedPreview->clearPicture();
    m_name->clear();
    m_source->clear();
}

void ImagesWindow::deletePicture()
{
    const QString name = m_name->text();
    const ProductPictureStore store(m_ctx.folder.imageDir(), &m_ctx.session);
    // Without a stored picture the user is told so and is not asked anything.
    if (store.pictureOf(name).isEmpty()) {
        m_ctx.prompter.inform(ProductPictureStore::nothingToDeleteMessage(name), tr("提示"),
                              Prompter::Icon::Information);
        return;
    }
    if (!m_ctx.prompter.ask(ProductPictureStore::deleteQuestion(name), tr("提示")))
        return;
    const ProductPictureStore::Result r = store.remove(name);
    if (!r.ok) {
        m_ctx.prompter.inform(r.message, tr("警告"), Prompter::Icon::Exclamation);
        return;
    }
    // Only the stored preview is cleared; the chosen product and source file remain for a new
    // save.
    m_storedPreview->clearPicture();
    m_ctx.prompter.inform(r.message, tr("提示"), Prompter::Icon::Information);
}
