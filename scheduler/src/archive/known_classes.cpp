/*
 * Resolves a class name read from a schedule archive to that class's runtime record, so a reader
 * can turn a stored name into a class. Lookup is a linear scan over one fixed table of addresses
 * of static class records, which live for the whole program. A name not in the table yields null.
 */
#include "scheduler/archive/known_classes.h"

#include <string_view>

#include "scheduler/actions/delay.h"
#include "scheduler/actions/display_message.h"
#include "scheduler/actions/file_operation.h"
#include "scheduler/actions/internet_download_file.h"
#include "scheduler/actions/kill_program.h"
#include "scheduler/actions/log_to_file.h"
#include "scheduler/actions/login_action.h"
#include "scheduler/actions/notecaster_message.h"
#include "scheduler/actions/nt_event_log.h"
#include "scheduler/actions/on_error.h"
#include "scheduler/actions/play_sound.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/actions/script_action.h"
#include "scheduler/actions/send_keys_action.h"
#include "scheduler/actions/send_mail.h"
#include "scheduler/actions/service_operation.h"
#include "scheduler/actions/shell_command.h"
#include "scheduler/actions/sql_script.h"
#include "scheduler/actions/system_operation_action.h"
#include "scheduler/actions/window_operation.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/application_trigger.h"
#include "scheduler/triggers/directory_change_trigger.h"
#include "scheduler/triggers/disk_space_trigger.h"
#include "scheduler/triggers/event_triggers.h"
#include "scheduler/triggers/file_trigger.h"
#include "scheduler/triggers/mail_trigger.h"
#include "scheduler/triggers/process_trigger.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "scheduler/triggers/service_trigger.h"
#include "scheduler/triggers/timed_trigger.h"

// The table is a function-local static, built once on the first call; C++ makes that first
// initialization safe when several threads call at once, and later calls only read it. Order would
// matter only if two records shared a name, because the earlier one would win.
const CRuntimeClass* FindKnownClass(std::string_view name) {
    // Every class of the schedule format that this library reads. Base
    // layers appear as class records only; the archive refuses to create them.
    static const CRuntimeClass* const known[] = {
        &CScheduler::classCScheduler,
        &CBaseThread::classCBaseThread,
        &CTask::classCTask,
        &CBaseTrigger::classCBaseTrigger,
        &CBaseScheduleTrigger::classCBaseScheduleTrigger,
        &COnce::classCOnce,
        &CInterval::classCInterval,
        &CDaily::classCDaily,
        &CBaseTimedTrigger::classCBaseTimedTrigger,
        &CIdleTrigger::classCIdleTrigger,
        &CStartupTrigger::classCStartupTrigger,
        &CExitCodeTrigger::classCExitCodeTrigger,
        &CServiceTrigger::classCServiceTrigger,
        &CMailTrigger::classCMailTrigger,
        &CApplicationTrigger::classCApplicationTrigger,
        &CProcessTrigger::classCProcessTrigger,
        &CFileTrigger::classCFileTrigger,
        &CDiskSpaceTrigger::classCDiskSpaceTrigger,
        &CDirectoryChangeTrigger::classCDirectoryChangeTrigger,
        &CBaseAction::classCBaseAction,
        &CRunProgram::classCRunProgram,
        &CDosCommand::classCDosCommand,
        &COrvandelMacro::classCOrvandelMacro,
        &CShellCommand::classCShellCommand,
        &CSendMail::classCSendMail,
        &CNotecasterMessage::classCNotecasterMessage,
        &CSQLScript::classCSQLScript,
        &CDelay::classCDelay,
        &CFileOperation::classCFileOperation,
        &CKillProgram::classCKillProgram,
        &CLogToFile::classCLogToFile,
        &CWindowOperation::classCWindowOperation,
        &COnError::classCOnError,
        &CScriptAction::classCScriptAction,
        &CSystemOperation::classCSystemOperation,
        &CServiceOperation::classCServiceOperation,
        &CSendKeys::classCSendKeys,
        &CNTEventLog::classCNTEventLog,
        &CPlaySound::classCPlaySound,
        &CLogin::classCLogin,
        &CDisplayMessage::classCDisplayMessage,
        &CInternetDownloadFile::classCInternetDownloadFile,
    };
    // Comparing a string_view with the record's name compares characters exactly and
    // case-sensitively, not pointers, so the name need not come from the same storage.
    for (const CRuntimeClass* runtimeClass : known)
        if (name == runtimeClass->m_lpszClassName) return runtimeClass;
    // Unknown names, including ones that differ only in case, fall through to null, which callers
    // must test before use.
    return nullptr;
}
