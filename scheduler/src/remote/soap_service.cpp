/*
 * Carries out SOAP calls on the live schedule. Handle parses the body, checks that SOAPAction
 * agrees with the method element, and then, under m_mutex, tells the observer and runs Dispatch,
 * turning every failure into a SOAP fault. Dispatch handles the whole-schedule methods and the
 * password change itself, and hands running-state commands to Control and task methods to
 * TaskMethod. m_mutex also guards the scheduler pointer and the observer, which other threads set.
 * m_paused records a Pause, which the scheduler alone cannot tell apart from a Stop.
 */
#include "scheduler/remote/soap_service.h"

#include <memory>

#include "scheduler/remote/control_secret.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/tasks/text_wrapper.h"

namespace soap {
namespace {

// What SOAPAction names: the method, in quotes, after an optional "#" (and
// whatever namespace stands before it).
std::string_view ActionMethod(std::string_view action) {
    // For "\"urn:x#ReadTask\"" the quotes go and the text after the last '#' gives "ReadTask". An
    // empty action, or "\"\"", gives an empty view.
    if (action.size() >= 2 && action.front() == '"' && action.back() == '"')
        action = action.substr(1, action.size() - 2);
    const std::size_t hash = action.rfind('#');
    return hash == std::string_view::npos ? action : action.substr(hash + 1);
}

bool TaskIdOf(const Call& call, int& id, std::string& error) {
    const std::string* text = call.Find("lTaskId");
    // ParseInt trims whitespace and refuses values outside 32 bits, so "  12 " is accepted and
    // "99999999999" is not.
    if (!text || !ParseInt(*text, id)) {
        error = "lTaskId is missing or not a 32-bit integer";
        return false;
    }
    return true;
}

bool TextOf(const Call& call, const char* name, std::string& text, std::string& error) {
    const std::string* found = call.Find(name);
    if (!found) {
        error = std::string(name) + " is missing";
        return false;
    }
    // A parameter that is present but empty is accepted; only its absence is an error.
    text = *found;
    return true;
}

// Takes the tasks and settings of `incoming`; running and paused stay as
// they are, since the daemon decides those.
void ReplaceSchedule(CScheduler& live, const CScheduler& incoming) {
    live.Empty();
    for (const auto& [id, task] : incoming.GetTasks()) live.SetTask(*task);
    live.SetShowIconsInQuickMenu(incoming.IsShowIconsInQuickMenu());
    live.SetControlCommandsInQuickMenu(incoming.IsControlCommandsInQuickMenu());
    live.SetBeep(incoming.IsBeep());
    live.SetVirtualKeyCode(incoming.GetVirtualKeyCode());
    live.SetModifiers(incoming.GetModifiers());
    // Translation strings are cleared first, so keys missing from incoming do not remain.
    live.DeleteAllTranslationStrings();
    for (const auto& [key, value] : incoming.GetTranslationStrings())
        live.SetTranslationString(key, value);
}

bool SetPassword(const Call& call, std::string& error) {
    std::string current;
    std::string next;
    if (!TextOf(call, "bstrPassword", current, error) ||
        !TextOf(call, "bstrNewPassword", next, error))
        return false;
    // The current password is checked again inside the call, on top of the HTTP credentials,
    // before the new one is stored.
    if (!VerifyControlSecret(current)) {
        error = "the current password is wrong";
        return false;
    }
    return StoreControlSecret(next, error);
}

}  // namespace

void Service::SetScheduler(CScheduler* scheduler) {
    std::lock_guard lock(m_mutex);
    m_scheduler = scheduler;
}

void Service::SetCallObserver(std::function<void(const Call& call)> observer) {
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

Reply Service::Handle(std::string_view soapAction, std::string_view body) {
    Call call;
    std::string error;
    if (!ParseRequest(body, call, error)) return {kStatusFault, BuildFault(true, error)};
    // An empty action ("") leaves the intent to the body, as SOAP 1.1 has it.
    const std::string_view actionMethod = ActionMethod(soapAction);
    if (!actionMethod.empty() && actionMethod != call.method)
        return {kStatusFault, BuildFault(true, "SOAPAction does not name the method of the body")};
    std::lock_guard lock(m_mutex);
    // The observer runs before the scheduler check, so it sees every call that parsed, even when
    // no schedule is served.
    if (m_observer) m_observer(call);
    if (!m_scheduler) return {kStatusFault, BuildFault(false, "no schedule is being served")};
    Param result;
    // Holding the lock through Dispatch makes calls run one at a time against the scheduler.
    if (!Dispatch(*m_scheduler, call, result, error))
        return {kStatusFault, BuildFault(true, error)};
    return {kStatusOk, BuildReply(call.method, result)};
}

bool Service::Dispatch(CScheduler& scheduler, const Call& call, Param& result, std::string& error) {
    const std::string& method = call.method;
    if (method == "Read") {
        result = StringParam("return", SchedulerToText(scheduler));
        return true;
    }
    if (method == "Write") {
        std::string text;
        if (!TextOf(call, "bstrScheduler", text, error)) return false;
        // The text is parsed into a separate scheduler first, so a text that does not parse leaves
        // the live schedule untouched.
        const std::unique_ptr<CScheduler> incoming = SchedulerFromText(text, error);
        if (!incoming) return false;
        ReplaceSchedule(scheduler, *incoming);
        // The result reports only whether Save succeeded; the live schedule has changed either
        // way.
        result = BoolParam("return", scheduler.Save() != 0);
        return true;
    }
    if (method == "Clear") {
        scheduler.Empty();
        result = BoolParam("return", scheduler.Save() != 0);
        return true;
    }
    if (method == "SetPassword") {
        if (!SetPassword(call, error)) return false;
        result = BoolParam("return", true);
        return true;
    }
    if (Control(scheduler, method, result)) return true;
    return TaskMethod(scheduler, call, result, error);
}

bool Service::Control(CScheduler& scheduler, const std::string& method, Param& result) {
    // Start and Continue do the same thing, as do Stop and Pause, except that Pause sets m_paused.
    // IsPaused then reads true only while the scheduler is not running.
    if (method == "Start" || method == "Continue") {
        scheduler.StartThread();
        scheduler.Continue();
        m_paused = false;
    } else if (method == "Stop" || method == "Pause") {
        scheduler.Stop(0);
        m_paused = method == "Pause";
    } else if (method == "IsRunning") {
        result = BoolParam("return", scheduler.IsRunning() != 0);
        return true;
    } else if (method == "IsPaused") {
        result = BoolParam("return", m_paused && !scheduler.IsRunning());
        return true;
    } else {
        return false;
    }
    result = BoolParam("return", true);
    return true;
}

bool Service::TaskMethod(CScheduler& scheduler, const Call& call, Param& result,
                         std::string& error) {
    const std::string& method = call.method;
    // Unknown methods are refused before lTaskId is read, so the error names the method rather
    // than a missing ID.
    if (method != "ReadTask" && method != "WriteTask" && method != "DeleteTask" &&
        method != "RunTask") {
        error = "the service has no method " + method;
        return false;
    }
    int id = 0;
    if (!TaskIdOf(call, id, error)) return false;
    if (method == "ReadTask") {
        CTask* task = nullptr;
        if (!scheduler.GetTask(id, task)) {
            error = "there is no task " + std::to_string(id);
            return false;
        }
        result = StringParam("return", TaskToText(*task));
    } else if (method == "WriteTask") {
        std::string text;
        if (!TextOf(call, "bstrTask", text, error)) return false;
        std::unique_ptr<CTask> task = TaskFromText(text, error);
        if (!task) return false;
        // The ID from lTaskId replaces whatever the task text holds. It is checked after the text
        // parses, so a bad text is reported first.
        if (id <= 0) {
            error = "a task ID must be positive";
            return false;
        }
        task->SetID(id);
        // A task running under the old entry is kept aside until it ends.
        scheduler.DeleteTask(id);
        scheduler.SetTask(*task);
        result = BoolParam("return", scheduler.Save() != 0);
    } else if (method == "DeleteTask") {
        // && stops early, so Save is not called when no task was deleted, and the result is then
        // false.
        result = BoolParam("return", scheduler.DeleteTask(id) != 0 && scheduler.Save() != 0);
    } else {
        // Only kStarted counts as true; any other outcome of StartTask gives false rather than a
        // fault.
        result = BoolParam("return", scheduler.StartTask(id) == CScheduler::StartOutcome::kStarted);
    }
    return true;
}

}  // namespace soap
