#include "TempShop.h"

#include "users/PasswordHasher.h"

TempShop::TempShop()
{
    folder = std::make_unique<DataFolder>(dir.path());
    if (folder->prepare(&m_error) != DataFolder::Prepared::Created)
        return;
    folder->registerIfMarked(&m_error);
    m_ok = folder->openDatabase(db, &m_error);
}

void TempShop::addUser(const QString& name, const QString& prefix, const QString& password,
                       bool adminMarker, const QString& beiyong) const
{
    const QString mima = prefix + PasswordHasher::hash(password);
    db.exec(QStringLiteral("INSERT INTO yonghu(name, mima, yuangong, beiyong) VALUES (?, ?, ?, ?)"),
            {name, mima, adminMarker ? QVariant(name.trimmed() + mima) : QVariant(), beiyong})
        .finish();
}
