#include "scheduler/actions/service_operation.h"

#include <optional>

#include "common/service_state.h"
#include "common/system_bus.h"
#include "platform/win_error.h"

VESK_IMPLEMENT_SERIAL(CServiceOperation, CBaseAction, 2);

namespace {

using platform::kErrorInvalidName;
using platform::kErrorInvalidParameter;
using platform::kErrorNotSupported;

constexpr const char* kThisComputer = "localhost";
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
const sysbus::BusTarget kSystemdManager{"org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                        "org.freedesktop.systemd1.Manager"};

struct OperationInfo {
    const char* verb;    // of the description
    const char* method;  // systemd manager's
    bool takesJobMode;   // StartUnit and StopUnit take a job mode
};

std::optional<OperationInfo> InfoOf(int operation) {
    switch (operation) {
        case CServiceOperation::kStart:
            return OperationInfo{"Start", "StartUnit", true};
        case CServiceOperation::kStop:
            return OperationInfo{"Stop", "StopUnit", true};
        case CServiceOperation::kPause:
            return OperationInfo{"Pause", "FreezeUnit", false};
        case CServiceOperation::kContinue:
            return OperationInfo{"Continue", "ThawUnit", false};
        default:
            return std::nullopt;
    }
}

}  // namespace

CServiceOperation::CServiceOperation(const CServiceOperation& other) : CBaseAction(other) {
    CopyFields(other);
}

CServiceOperation& CServiceOperation::operator=(const CServiceOperation& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        CopyFields(other);
    }
    return *this;
}

void CServiceOperation::CopyFields(const CServiceOperation& other) {
    m_strServiceName = other.m_strServiceName;
    m_strMachineName = other.m_strMachineName;
    m_nOperation = other.m_nOperation;
    m_strServiceDisplayName = other.m_strServiceDisplayName;
}

std::string CServiceOperation::GetDescription() const {
    const std::optional<OperationInfo> info = InfoOf(m_nOperation);
    if (!info) return "Service Operation";
    return std::string(info->verb) + " service " + m_strServiceName + " on " +
           (m_strMachineName.empty() ? kThisComputer : m_strMachineName);
}

std::string CServiceOperation::GetLastResultAsString() const {
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kSuccess ? "Success" : "Error";
}

void CServiceOperation::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(2);
    ar.String(m_strServiceName);
    ar.String(m_strMachineName);
    ar.Int(m_nOperation);
    if (ar.GetObjectSchema(classCServiceOperation) > 1) ar.String(m_strServiceDisplayName);
}

void CServiceOperation::Fail(std::uint32_t code, const std::string& problem) {
    m_dwResult = code;
    m_strProblem = "Error running service opertion. Error: " + problem;
    LogError(m_strProblem);
}

void CServiceOperation::Run() {
    m_strProblem.clear();
    const std::optional<OperationInfo> info = InfoOf(m_nOperation);
    if (!info)
        return Fail(kErrorInvalidParameter,
                    "no service operation of type " + std::to_string(m_nOperation));
    const std::string machine = TranslateString(m_strMachineName, false);
    if (!IsLocalComputer(machine))
        return Fail(kErrorNotSupported, "services of another computer (" + machine +
                                            ") cannot be controlled from here");
    const std::string service = TranslateString(m_strServiceName, false);
    const std::optional<std::string> unit = SystemdUnitName(service);
    if (!unit) return Fail(kErrorInvalidName, "\"" + service + "\" is not a service name");
    if (ShouldEnd()) return Fail(kErrorNotSupported, "the task was stopped");

    sysbus::SystemBus bus;
    if (!bus.Connected()) return Fail(kErrorNotSupported, bus.Problem());
    std::vector<sysbus::BusValue> arguments{*unit};
    if (info->takesJobMode) arguments.emplace_back(std::string("replace"));
    const sysbus::BusReply reply = bus.Call(kSystemdManager, info->method, arguments);
    if (reply.ok) {
        m_dwResult = kSuccess;
        return;
    }
    if (reply.errorName == kUnknownMethod)
        return Fail(kErrorNotSupported, std::string("this systemd cannot ") +
                                            (m_nOperation == kPause ? "pause" : "continue") +
                                            " services (it has no " + info->method + ")");
    const std::uint32_t code =
        reply.errorNumber > 0 ? static_cast<std::uint32_t>(reply.errorNumber) : kErrorNotSupported;
    Fail(code, "systemd: " + reply.Describe());
}
