#pragma once
// The command browser's images: one painted tile per category (its
// commands and templates show their category's tile).
#include <QIcon>
#include <cstdint>

QIcon CategoryIcon(std::uint32_t categoryId);
