// The answer of the last InputBox, kept for SendInput and SendInputToWindow.
#include "engine/ov_engine.h"

namespace {

std::string& LastInput() {
    static std::string text;
    return text;
}

}  // namespace

void COVEngine::SetLastInputText(std::string_view text) {
    LastInput() = text;
}

const std::string& COVEngine::GetLastInputText() {
    return LastInput();
}
