#pragma once

#include "datastore/ListQuery.h"

#include <QComboBox>

#include <functional>

class Database;
class Prompter;

// A list whose rows are read when it is opened (the remarks of every sale ever made, the
// units of every product).
class LazyCombo : public QComboBox
{
public:
    LazyCombo(const char* name, QWidget* parent);
    void setLoader(std::function<void()> loader);
    void setStale() { m_stale = true; }
    void showPopup() override;

    // A short list of its own for the time being (the units of one product), `current`
    // chosen; the loader's list comes back after dropOwn(), read when next opened.
    void showOwn(const QStringList& items, const QString& current);
    void dropOwn();
    bool showsOwn() const { return m_own; }

private:
    std::function<void()> m_loader;
    bool m_stale = true;
    bool m_own = false;
};

namespace DeskLists {

// An editable box with a list that never adds what is typed to its list.
QComboBox* combo(const char* name, QWidget* parent, const QString& tip = {});
// Reads the list again; the box keeps the text it shows.
void rebind(QComboBox* box, const ListQuery& list, const Database& db, Prompter& prompter);

} // namespace DeskLists
