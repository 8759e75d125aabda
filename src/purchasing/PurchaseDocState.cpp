#include "purchasing/PurchaseDocState.h"

PurchaseDocState::Actions PurchaseDocState::actions() const
{
    const bool document = m_mode != Mode::Query;
    const bool entering = m_state == State::Entering;
    Actions a;
    a.setFlag(AddLine, document);
    // An order is a list to print; only deliveries and returns are committed.
    a.setFlag(Commit, entering && (m_mode == Mode::Entry || m_mode == Mode::Return));
    a.setFlag(EditLines, document && entering);
    a.setFlag(NewProduct, m_mode == Mode::Entry || m_mode == Mode::Order);
    // A return is always of products in the catalogue.
    a.setFlag(ChooseCategory, m_mode != Mode::Return);
    a.setFlag(RunQuery, m_mode == Mode::Query);
    a.setFlag(Export, m_mode == Mode::Query || m_mode == Mode::Order);
    a.setFlag(PrintCommitted, document && m_state == State::Committed);
    a.setFlag(AskBeforeLeaving, entering && m_mode != Mode::Order);
    return a;
}

void PurchaseDocState::switchTo(Mode mode)
{
    m_mode = mode;
    m_state = State::Empty;
}

void PurchaseDocState::resume(Mode mode)
{
    m_mode = mode;
    m_state = State::Entering;
}
