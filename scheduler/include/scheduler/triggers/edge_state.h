#pragma once
// The edge rule of the polled triggers: fire when the condition becomes true.

namespace sched {

// Notes `holds` in `lastState` (-1 unknown, 0 false, 1 true) and answers
// true only when it holds now and did not at the last check.
inline bool ApplyEdgeRule(bool holds, int& lastState) {
    const int now = holds ? 1 : 0;
    const bool changed = lastState != now;
    lastState = now;
    return holds && changed;
}

}  // namespace sched
