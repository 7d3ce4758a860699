/*
 * Scheduled action that performs one stored system operation through RunSystemOperation with the
 * stored force flag. OperationName both names the type for GetDescription and validates it in Run,
 * so a stored integer outside the four types is never sent. Run maps the outcome into m_dwResult:
 * kSuccess, the result's code, or kNoOperation.
 */
#include "scheduler/actions/system_operation_action.h"

#include "scheduler/actions/system_operation.h"

VESK_IMPLEMENT_SERIAL(CSystemOperation, CBaseAction, 1);

namespace {

// The description of each stored type; nullptr for a type that is none.
const char* OperationName(int type) {
    // The stored integer is cast back to the enum; values outside the cases fall past the switch
    // to nullptr.
    switch (static_cast<SystemOperationType>(type)) {
        case SystemOperationType::kReboot:
            return "Reboot";
        case SystemOperationType::kShutdown:
            return "Shutdown";
        case SystemOperationType::kLogoff:
            return "Logoff";
        case SystemOperationType::kPowerOff:
            return "Power off";
    }
    return nullptr;
}

}  // namespace

CSystemOperation::CSystemOperation(const CSystemOperation& other)
    : CBaseAction(other), m_nActionType(other.m_nActionType), m_bForce(other.m_bForce) {}

CSystemOperation& CSystemOperation::operator=(const CSystemOperation& other) {
    if (this != &other) {
        CBaseAction::operator=(other);
        m_nActionType = other.m_nActionType;
        m_bForce = other.m_bForce;
    }
    return *this;
}

std::string CSystemOperation::GetDescription() const {
    const char* name = OperationName(m_nActionType);
    return name ? name : "System Operation";
}

std::string CSystemOperation::GetLastResultAsString() const {
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kSuccess ? "Success" : "Error";
}

void CSystemOperation::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(1);
    ar.Int(m_nActionType);
    ar.Int(m_bForce);
}

void CSystemOperation::Run() {
    if (OperationName(m_nActionType) == nullptr) {
        m_dwResult = kNoOperation;
        LogError("No specified system operation (type " + std::to_string(m_nActionType) + ")");
        return;
    }
    // A task asked to end before the request is sent skips it and records kNoOperation.
    if (ShouldEnd()) {
        m_dwResult = kNoOperation;
        LogError("Error during system operation: the task was stopped before it was asked");
        return;
    }
    const SystemOperationResult result =
        RunSystemOperation(static_cast<SystemOperationType>(m_nActionType), m_bForce != 0);
    if (result.ok) {
        m_dwResult = kSuccess;
        return;
    }
    // GetLastResultAsString reads only kSuccess as "Success"; a failure whose code is 0 is stored
    // as kNoOperation.
    m_dwResult = result.code != 0 ? result.code : kNoOperation;
    LogError("Error during system operation: " + result.problem);
}
