#include "scheduler/archive/known_classes.h"

#include <string_view>

#include "scheduler/actions/internet_download_file.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/actions/send_mail.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/event_triggers.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "scheduler/triggers/timed_trigger.h"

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
        &CBaseAction::classCBaseAction,
        &CRunProgram::classCRunProgram,
        &CDosCommand::classCDosCommand,
        &COrvandelMacro::classCOrvandelMacro,
        &CSendMail::classCSendMail,
        &CInternetDownloadFile::classCInternetDownloadFile,
    };
    for (const CRuntimeClass* runtimeClass : known)
        if (name == runtimeClass->m_lpszClassName) return runtimeClass;
    return nullptr;
}
