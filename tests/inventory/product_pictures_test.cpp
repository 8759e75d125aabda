/*
 * Tests the picture store, which copies a chosen image into a folder as <name>.jpg. It refuses
 * empty input, replaces an existing picture only when told to, keeps the old file when a copy
 * fails, keeps any name from leading out of the folder, and refuses sessions without an
 * administrator key. The pictures are small single-colour JPEGs made on the fly, and the tests
 * tell them apart by the colour of the centre pixel.
 */
#include "inventory/ProductPictureStore.h"

#include "common/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString jpeg(const QTemporaryDir& dir, const QString& name, QColor colour)
{
    // The image is 16×12 so that the pixel colourOf reads, (8, 6), lies at its centre.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    // EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value. A failed save still returns the path.
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}

Session administrator()
{
    Session s;
    // Setting both keys gives administrator rights in these tests. Clearing AdminKey alone is
    // enough for the store to refuse.
    s.CurrentUserKey = s.AdminKey = QStringLiteral("admin88x");
    return s;
}

QColor colourOf(const QString& path)
{
    // JPEG compression shifts colours slightly, so callers compare one channel against 200 rather
    // than an exact value.
    return QImage(path).pixelColor(8, 6);
}

} // namespace

TEST(ProductPictureStore, SaveReplaceAndDelete)
{
    QTemporaryDir dir;
    const QString img = dir.filePath("img"); // made on the first save
    const Session admin = administrator();
    const ProductPictureStore store(img, &admin);
    const QString red = jpeg(dir, "red.jpg", Qt::red);
    const QString blue = jpeg(dir, "blue.jpg", Qt::blue);

    EXPECT_EQ(store.save("", "螺丝", false).message, "必须选择‘商品图像’ 和 ‘商品名称及规格’");
    EXPECT_EQ(store.save(red, "", false).message, "必须选择‘商品图像’ 和 ‘商品名称及规格’");

    auto saved = store.save(red, "螺丝", false);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.message, "螺丝   的图像已成功录入！");
    EXPECT_EQ(store.pictureOf("螺丝"), QDir(img).filePath("螺丝.jpg"));

    // An existing picture is replaced only when asked to.
    EXPECT_FALSE(store.save(blue, "螺丝", false).ok);
    EXPECT_GT(colourOf(store.pictureOf("螺丝")).red(), 200);
    // A failed copy keeps the old picture.
    EXPECT_FALSE(store.save(dir.filePath("gone.jpg"), "螺丝", true).ok);
    EXPECT_GT(colourOf(store.pictureOf("螺丝")).red(), 200);
    ASSERT_TRUE(store.save(blue, "螺丝", true).ok);
    EXPECT_GT(colourOf(store.pictureOf("螺丝")).blue(), 200);
    // No .part file may remain beside the picture after a successful replace.
    EXPECT_FALSE(QFile::exists(store.pictureOf("螺丝") + ".part"));

    EXPECT_EQ(ProductPictureStore::deleteQuestion("螺丝"), "你确实要删除  螺丝  的图像吗?  ");
    const auto removed = store.remove("螺丝");
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.message, "螺丝   的图像已成功删除！");
    EXPECT_TRUE(store.pictureOf("螺丝").isEmpty());
    // A second remove finds no file and reports that, instead of succeeding.
    const auto again = store.remove("螺丝");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, "没有要删除的  螺丝  的商品图像！");
}

TEST(ProductPictureStore, ANameNeverLeadsOutsideTheFolder)
{
    QTemporaryDir dir;
    const QString img = dir.filePath("shop/img");
    const Session admin = administrator();
    const ProductPictureStore store(img, &admin);
    const QString red = jpeg(dir, "red.jpg", Qt::red);
    // Each name holds slashes, backslashes or "..", yet the file must still land directly in img.
    for (const QString name : {"../../evil", "..\\..\\evil", "/etc/evil", "a/../../b"}) {
        const auto r = store.save(red, name, false);
        ASSERT_TRUE(r.ok) << name.toStdString();
        // The saved file's folder must be img itself, not a parent or a subfolder of it.
        EXPECT_EQ(QFileInfo(r.path).absolutePath(), QFileInfo(img).absoluteFilePath()) << name.toStdString();
        EXPECT_EQ(store.pictureOf(name), r.path);
        // Removing by the same name shows that save, pictureOf and remove all map a name to the
        // same file.
        EXPECT_TRUE(store.remove(name).ok);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("evil.jpg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("shop/evil.jpg")));
    // Every picture saved was removed again, so img must end with no files.
    EXPECT_TRUE(QDir(img).entryList(QDir::Files).isEmpty());
}

TEST(ProductPictureStore, AnOperatorsSessionIsRefusedByTheStoreItself)
{
    QTemporaryDir dir;
    const QString img = dir.filePath("img");
    const QString red = jpeg(dir, "red.jpg", Qt::red);
    Session operatorSession = administrator();
    operatorSession.AdminKey.clear();
    const Session admin = administrator();
    // A real picture is saved first so that a refused remove can be seen to leave it in place.
    ASSERT_TRUE(ProductPictureStore(img, &admin).save(red, "螺丝", false).ok);
    // A null session and a session without the admin key must both be refused.
    for (const Session* session : {static_cast<const Session*>(nullptr), static_cast<const Session*>(&operatorSession)}) {
        const ProductPictureStore store(img, session);
        const auto saved = store.save(red, "钉子", false);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.message, "权限不够  无法操作");
        EXPECT_EQ(store.remove("螺丝").message, "权限不够  无法操作");
    }
    // The refused remove kept the earlier picture, and the refused save wrote nothing.
    EXPECT_TRUE(QFile::exists(QDir(img).filePath("螺丝.jpg")));
    EXPECT_FALSE(QFile::exists(QDir(img).filePath("钉子.jpg")));
}
