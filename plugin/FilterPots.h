// Where each position of the two filter selectors sets its network's pot (0 … 1 of the
// potentiometer's travel). Position 0 is "off": the high-pass pot at 0 is its flattest
// setting, and the low-pass pot at 1.0 switches the low-pass path out altogether.
#pragma once

namespace corvale {

constexpr double kHpfPots[5] = {0.0, 0.6, 0.75, 0.9, 0.95};
constexpr double kLpfPots[5] = {1.0, 0.9992, 0.9943, 0.988, 0.97};

} // namespace corvale
