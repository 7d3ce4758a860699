#pragma once
// A check that needs no copy before COVEngine::TranslateStringIfSystemConstant,
// for the commands that read many texts that name no constant.
#include <string_view>

// False when `text` is surely no system constant (it reads as itself);
// true when it may be one. Ignores case, as the translation does.
bool MayBeSystemConstant(std::string_view text);
