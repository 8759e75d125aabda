/*
 * Checks that ProductImages turns any product name into a .jpg file name that cannot leave the
 * image folder. Slashes, backslashes, % and control characters are percent-encoded, and the
 * directory from pathFor must equal the folder after cleanPath.
 */
#include "masterdata/ProductImages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProductImages, NamesNeverLeaveTheImageFolder)
{
    QTemporaryDir home;
    const QString img = home.filePath("img");
    const struct { const char* name; const char* file; } cases[] = {
        {"螺丝 M6x20", "螺丝 M6x20.jpg"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd.jpg"},
        {"a\\b", "a%5Cb.jpg"},
        {"..", "...jpg"},
        {"100%棉", "100%25棉.jpg"},
        {"tab\there", "tab%09here.jpg"},
        {"O'Neil", "O'Neil.jpg"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ProductImages::fileNameFor(name), QString::fromUtf8(c.file)) << c.name;
        const QFileInfo where(ProductImages::pathFor(img, name));
        EXPECT_EQ(QDir::cleanPath(where.absolutePath()), QDir::cleanPath(img)) << c.name;
    }
    // Two different names never share one picture.
    EXPECT_NE(ProductImages::fileNameFor("a/b"), ProductImages::fileNameFor("a%2Fb"));
}
