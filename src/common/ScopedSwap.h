#pragma once

#include <utility>

// Puts a value in the place of a program-wide one until destroyed, then puts the previous one
// back: tests and the screen gallery reroute printing this way.
template <class T>
class ScopedSwap
{
public:
    ScopedSwap(T& slot, T value) : m_slot(slot), m_previous(std::exchange(slot, std::move(value))) {}
    ~ScopedSwap() { m_slot = std::move(m_previous); }
    ScopedSwap(const ScopedSwap&) = delete;
    ScopedSwap& operator=(const ScopedSwap&) = delete;

private:
    T& m_slot;
    T m_previous;
};
