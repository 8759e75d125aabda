#pragma once

#include "common/AppContext.h"
#include "datastore/Database.h"
#include "purchasing/PurchaseDocState.h"
#include "purchasing/PurchaseDocument.h"

#include <QWidget>

// What every mode of the purchasing window works on: the document. The line fields, the
// supplier box and the grid are the window's to hand over or to tell.
struct PurchaseShared
{
    AppContext ctx;
    PurchaseDocument& document;
};

// One mode of the purchasing window. Its controls sit in rows of the window: this widget
// is the strip at the end of the line's row (the button that adds a line), payBar() the
// row above the bottom one (how the document is paid), and bottomBar() the strip in the
// bottom row (commit, or the query's own controls). Each shows only in its mode and only
// when it holds something.
class PurchaseModePart : public QWidget
{
    Q_OBJECT
public:
    PurchaseModePart(PurchaseShared shared, PurchaseDocState::Mode mode, QWidget* parent);

    PurchaseDocState::Mode mode() const { return m_mode; }
    QWidget* bottomBar() const { return m_bottomBar; }
    QWidget* payBar() const { return m_payBar; }
    // Shows or hides the strips for the window's mode and enables their controls from what
    // the document allows: the one place where they follow the state.
    void applyState(const PurchaseDocState& state);
    // Where Enter in the date box goes in this mode.
    virtual QWidget* afterDate() const = 0;

public Q_SLOTS:
    // The document's total as the window shows it ("####0.00", empty without lines).
    virtual void totalShown(const QString& total) { Q_UNUSED(total); }

Q_SIGNALS:
    // The mode's add button was pressed: the window hands over the line fields.
    void addRequested();
    // Before a commit: the cell being typed in the grid is to be taken over.
    void editsToFinish();
    // A line went in: the grid and total show it, the fields empty for the next.
    void lineAdded();
    // A document was stored under this number.
    void committed(const QString& number);

protected:
    virtual void enableFrom(const PurchaseDocState& state) = 0;
    void showNotice(const Notice& notice) const;
    // Shows an add's notice; true when the line went in.
    bool added(const ActionResult& result);
    // The cell being edited first, then the service; true when stored.
    template <class Commit>
    bool commitWith(Commit&& service);

    PurchaseShared m_shared;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_payBar = nullptr;

private:
    PurchaseDocState::Mode m_mode;
};

template <class Commit>
bool PurchaseModePart::commitWith(Commit&& service)
{
    Q_EMIT editsToFinish();
    const ActionResult r = [&] {
        const ActionOrigin origin(m_shared.ctx.db, window());
        return service.commit();
    }();
    showNotice(r.notice);
    if (r.done)
        Q_EMIT committed(service.committedNumber());
    return r.done;
}
