// The installed dialog host.
#include "engine/dialog_host.h"

#include "dialogs/on_demand_dialog_host.h"

namespace {

COnDemandDialogHost g_default;
IDialogHost* g_host = &g_default;

}  // namespace

IDialogHost& GetDialogHost() {
    return *g_host;
}

void SetDialogHost(IDialogHost* host) {
    g_host = host ? host : &g_default;
}
