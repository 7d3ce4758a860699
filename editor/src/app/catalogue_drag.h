#pragma once
// A catalogue entry dragged from the command browser onto the macro list:
// the entry's catalogue id as decimal text under this type.
inline constexpr const char* kCatalogueMimeType = "application/x-orvandel-catalogue-id";
