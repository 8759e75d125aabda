#pragma once

#include <QString>

// Product pictures live in img/ of the data folder as "<product name>.jpg". A name may
// hold characters that would make a path leave img/ ('/', '\\') or that no file name
// should hold (control characters); those are written as %XX, and so is '%' itself so
// that two names never share one file.
namespace ProductImages {

QString fileNameFor(const QString& productName);
QString pathFor(const QString& imageDir, const QString& productName);
// The picture's path when the product has one, else empty.
QString existingPathFor(const QString& imageDir, const QString& productName);
// A renamed product takes its picture along. True when there was none to move or it
// moved; a picture already stored under the new name is never overwritten.
bool follow(const QString& imageDir, const QString& oldName, const QString& newName);

} // namespace ProductImages
