/*
 * Keeps one picture file per product in a folder, with the file's path coming from ProductImages.
 * save and remove first require an administrator's session. They then report success or failure in
 * a Result whose message is meant for the user. The static helpers give the texts of the questions
 * a caller asks before replacing or deleting a picture.
 */
#include "inventory/ProductPictureStore.h"

#include "common/Messages.h"
#include "common/Session.h"
#include "masterdata/ProductImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProductPictureStore::ProductPictureStore(QString imageDir, const Session* session)
    : m_dir(std::move(imageDir)), m_session(session)
{
}

bool ProductPictureStore::refuseOperator(Result& out) const
{
    // A store built without a session has a default Session judged by the same administrator
    // check.
    const auto refusal = Messages::administratorOnly(m_session ? *m_session : Session{});
    if (refusal)
        out.message = *refusal;
    return refusal.has_value();
}

QString ProductPictureStore::pictureOf(const QString& productName) const
{
    return ProductImages::existingPathFor(m_dir, productName);
}

QString ProductPictureStore::missingInputMessage()
{
    return tr("必须选择‘商品图像’ 和 ‘商品名称及规格’");
}

QString ProductPictureStore::replaceQuestion(const QString& productName)
{
    return tr("%1  已经有图像，要用新图像替换吗？\n替换请按“是”，不替换请按“否”").arg(Messages::shortened(productName));
}

QString ProductPictureStore::deleteQuestion(const QString& productName)
{
    return tr("你确实要删除  ") + Messages::shortened(productName) + tr("  的图像吗?  ");
}

QString ProductPictureStore::nothingToDeleteMessage(const QString& productName)
{
    return tr("没有要删除的  ") + Messages::shortened(productName) + tr("  的商品图像！");
}

ProductPictureStore::Result ProductPictureStore::save(const QString& source, const QString& productName,
                                                      bool replace) const
{
    Result out;
    if (refuseOperator(out))
        return out;
    // Invalid text is checked before emptiness, so a refused character is reported ahead of
    // missing input.
    if (auto bad = Messages::invalidTextRefusal({source, productName})) {
        out.message = *bad;
        return out;
    }
    if (source.trimmed().isEmpty() || productName.trimmed().isEmpty()) {
        out.message = missingInputMessage();
        return out;
    }
    if (!QFileInfo(source).isFile()) {
        out.message = tr("找不到图像文件 %1").arg(Messages::shortened(QDir::toNativeSeparators(source)));
        return out;
    }
    const QString target = ProductImages::pathFor(m_dir, productName);
    const bool exists = QFileInfo::exists(target);
    // An existing picture stays unless replace is true, and the result is then not ok.
    if (exists && !replace) {
        out.message = tr("%1  的图像没有替换").arg(Messages::shortened(productName));
        return out;
    }
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    if (!QDir().mkpath(m_dir)) {
        out.message = tr("无法建立图像文件夹 %1").arg(Messages::shortened(QDir::toNativeSeparators(m_dir)));
        return out;
    }
    // Copied beside the target first, so a failed copy never costs the old picture.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a .part file left by an earlier failed save would make
    // this copy fail.
    QFile::remove(part);
    QFile in(source);
    if (!in.copy(part)) {
        out.message = tr("图像没有保存：%1").arg(in.errorString());
        QFile::remove(part);
        return out;
    }
    // The old picture is removed only after the copy has succeeded, because QFile::rename does not
    // replace an existing file.
    if (exists && !QFile::remove(target)) {
        QFile::remove(part);
        out.message = tr("图像没有保存：原有的图像无法替换");
        return out;
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        out.message = tr("图像没有保存：无法写入 %1").arg(Messages::shortened(QDir::toNativeSeparators(target)));
        return out;
    }
    out.ok = true;
    out.path = target;
    out.message = Messages::shortened(productName) + tr("   的图像已成功录入！");
    return out;
}

ProductPictureStore::Result ProductPictureStore::remove(const QString& productName) const
{
    Result out;
    if (refuseOperator(out))
        return out;
    // An empty path means no file exists, and that is the only case reported as nothing to delete.
    const QString path = pictureOf(productName);
    if (path.isEmpty()) {
        out.message = nothingToDeleteMessage(productName);
        return out;
    }
    QFile file(path);
    // The error text of the failed removal is passed on to the user.
    if (!file.remove()) {
        out.message = tr("图像没有删除：%1").arg(file.errorString());
        return out;
    }
    out.ok = true;
    out.message = Messages::shortened(productName) + tr("   的图像已成功删除！");
    return out;
}
