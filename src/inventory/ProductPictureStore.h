#pragma once

#include <QCoreApplication>
#include <QString>

// The picture store: one JPEG per product in img/ of the data folder, named through
// ProductImages (so no product name can lead outside that folder). A product has a
// picture exactly when its file exists.
struct Session;

class ProductPictureStore
{
    Q_DECLARE_TR_FUNCTIONS(ProductPictureStore)

public:
    // Looking a picture up needs no session; storing and deleting one are for an
    // administrator's session only.
    explicit ProductPictureStore(QString imageDir, const Session* session = nullptr);

    // The picture's path when the product has one, else empty.
    QString pictureOf(const QString& productName) const;

    struct Result
    {
        bool ok = false;
        QString message; // what to tell the user, success or not
        QString path;    // the stored picture
    };

    // Copies `source` into the store as the product's picture. An existing picture is
    // replaced only when `replace` is true (ask first: replaceQuestion()); the old one
    // stays when the copy fails.
    Result save(const QString& source, const QString& productName, bool replace) const;
    // Deletes the product's picture; the caller asked deleteQuestion() first.
    Result remove(const QString& productName) const;

    static QString missingInputMessage();
    static QString replaceQuestion(const QString& productName);
    static QString deleteQuestion(const QString& productName);
    static QString nothingToDeleteMessage(const QString& productName);

private:
    bool refuseOperator(Result& out) const;

    QString m_dir;
    const Session* m_session;
};
