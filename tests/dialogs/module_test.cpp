// The module as the engine loads it: dlopen, the one exported entry point,
// and a dialog shown through the host it answers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDialog>

#include "engine/dialog_host.h"
#include "modal_driver.h"
#include "offscreen_host.h"

namespace {

void* LoadModule() {
    return dlopen(VESK_DIALOG_MODULE, RTLD_NOW | RTLD_LOCAL);
}

TEST(DialogModuleTest, ExportsTheEntryPointWhoseHostShowsDialogs) {
    dialogtest::OffscreenHost();
    void* module = LoadModule();
    ASSERT_NE(module, nullptr) << dlerror();
    auto create =
        reinterpret_cast<CreateDialogHostFunction>(dlsym(module, kCreateDialogHostSymbol));
    ASSERT_NE(create, nullptr);
    IDialogHost* host = create();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(create(), host);  // one host for the process

    dialogtest::CModalDriver driver(
        [](QDialog& box) { dialogtest::Click(dialogtest::FindButton(box, QDialogButtonBox::No)); });
    MessageBoxRequest request;
    request.text = "Loaded?";
    request.caption = "Module";
    request.buttons = kMbYesNo;
    EXPECT_EQ(host->MessageBox(request), kIdNo);
}

TEST(DialogModuleTest, KeepsItsInsidesToItself) {
    void* module = LoadModule();
    ASSERT_NE(module, nullptr) << dlerror();
    // The host's own factory (C++ name) stays hidden; only the C entry point is seen.
    EXPECT_EQ(dlsym(module, "_Z18CreateQtDialogHostv"), nullptr);
}

}  // namespace
