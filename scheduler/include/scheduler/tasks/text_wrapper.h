#pragma once
// The text form of an archived task or schedule, as it crosses the network
// and the clipboard:
//   <Task><DataLength>n</DataLength><BinaryData>HH HH ... </BinaryData></Task>
// (root "Scheduler" for a whole schedule): every archive byte as two
// upper-case hex digits and a blank.
#include <memory>
#include <string>
#include <string_view>

#include "scheduler/tasks/scheduler.h"

std::string WrapArchiveBytes(std::string_view root, std::string_view bytes);
// Parses the XML text; the root must be `root` (ASCII case ignored) and the
// number of bytes must equal DataLength, which is checked against the text's
// length before anything is allocated. Digits of either case are read, and
// the blank after the last byte may be missing. False and a reason otherwise.
bool UnwrapArchiveBytes(std::string_view text, std::string_view root, std::string& bytes,
                        std::string& error);

std::string TaskToText(const CTask& task);
// Null and a reason unless the text holds exactly one task.
std::unique_ptr<CTask> TaskFromText(std::string_view text, std::string& error);
std::string SchedulerToText(const CScheduler& scheduler);
std::unique_ptr<CScheduler> SchedulerFromText(std::string_view text, std::string& error);
