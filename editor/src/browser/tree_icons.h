#pragma once
// The command browser's images: one painted tile per category (its
// commands and templates show their category's tile).
#include <QIcon>
#include <cstdint>

// Painted afresh each call: callers keep the icons they use often.
QIcon CategoryIcon(std::uint32_t categoryId);
