#pragma once
// Synthetic pointer input through XTest. Without a display every call fails.
namespace platform {

// Moves the pointer to screen coordinates.
bool MovePointer(int x, int y);
// Presses or releases mouse button 1 (left), 2 (middle) or 3 (right).
bool SendButton(int button, bool down);

}  // namespace platform
