#pragma once
// The clipboard's STRING target is Latin-1; texts are held as UTF-8.
#include <string>
#include <string_view>

namespace platform::x11 {

// UTF-8 to Latin-1: characters outside Latin-1 (and stray bytes) become '?'.
// Never longer than its input; Latin1ToUtf8's output comes back unchanged.
std::string Utf8ToLatin1(std::string_view utf8);

}  // namespace platform::x11
