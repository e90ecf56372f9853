#pragma once

// A place or a span on one of the engine's time lines, its unit part of its type, so that bars cannot be
// handed on where samples are meant. Amounts of one unit add, subtract and compare equal; a unit becomes
// another only where a tempo and a sample rate say how (the loop clock).
template <typename Unit> class Amount
{
public:
    constexpr Amount() = default;
    constexpr explicit Amount(double value) : amount(value) {}

    constexpr double in() const { return amount; }

    constexpr Amount operator+(Amount other) const { return Amount{amount + other.amount}; }
    constexpr Amount operator-(Amount other) const { return Amount{amount - other.amount}; }
    constexpr Amount& operator+=(Amount other) { return *this = *this + other; }

    constexpr bool operator==(Amount other) const { return amount == other.amount; }

private:
    double amount = 0.0;
};

namespace Units
{
struct BarUnit;
struct QuarterUnit;
struct SampleUnit;
} // namespace Units

using Bars = Amount<Units::BarUnit>;
using Quarters = Amount<Units::QuarterUnit>;
using Samples = Amount<Units::SampleUnit>; // exact, between whole samples too
