// Schedule files (.tdw) and the text wrappers: layout, round trips, and what
// a bad file or a failed save leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "golden.h"
#include "schedule_fixture.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/tasks/text_wrapper.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

namespace {

using testsupport::CompareWithGolden;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The archive bytes and the text form of task 1 are compared with stored golden files;
// CompareWithGolden is expected to return an empty string when they match.
TEST(ScheduleFile, SampleScheduleMatchesTheGoldenLayout) {
    const auto scheduler = testsupport::MakeSampleSchedule();
    const std::string bytes = WriteArchiveObject(*scheduler);
    EXPECT_EQ(CompareWithGolden("sample.tdw", bytes), "");
    EXPECT_EQ(CompareWithGolden("sample_task.txt", TaskToText(*scheduler->GetTasks().at(1))), "");
    // The file opens with the class record of CScheduler and then that of
    // its stored base, CBaseThread.
    EXPECT_EQ(testsupport::Hex(bytes.substr(0, 6)), "ffff03000a00");
    // Offsets follow from the lengths: a 6-byte record, then 10 name bytes ending at 16, another
    // 6-byte record ending at 22, and 11 name bytes ending at 33.
    EXPECT_EQ(bytes.substr(6, 10), "CScheduler");
    EXPECT_EQ(testsupport::Hex(bytes.substr(16, 6)), "ffff01000b00");
    EXPECT_EQ(bytes.substr(22, 11), "CBaseThread");
}

// Open, Save, the text wrappers and WriteArchiveObject must all reproduce the bytes first written
// by SaveAs.
TEST(ScheduleFile, RoundTripsByteForByteThroughFileAndWrapper) {
    testsupport::IsolatedSettings settings;
    const std::string path = settings.Dir().File("sample.tdw");
    const auto scheduler = testsupport::MakeSampleSchedule();
    ASSERT_EQ(scheduler->SaveAs(path), 1) << scheduler->GetLastErrorText();
    const std::string written = ReadFile(path);

    CScheduler opened;
    ASSERT_EQ(opened.Open(path), 1) << opened.GetLastErrorText();
    EXPECT_EQ(opened.GetPath(), path);
    // The sample adds five tasks to an empty scheduler, so IDs 1 to 5 are taken and both the count
    // and the highest ID are 5.
    EXPECT_EQ(opened.GetTaskCount(), 5);
    EXPECT_EQ(opened.GetHighestTaskID(), 5);
    EXPECT_EQ(opened.IsBeep(), 0);
    EXPECT_EQ(opened.IsShowIconsInQuickMenu(), 1);
    EXPECT_EQ(opened.GetTranslationStrings().at("%SERVER%"), "mail.example.org");
    // Each task read back must point at the scheduler that opened it, not at the one that wrote
    // the file.
    for (const auto& [id, task] : opened.GetTasks()) EXPECT_EQ(task->GetScheduler(), &opened);
    EXPECT_EQ(opened.GetTasks().at(3)->GetFrequencyAsString(), "Once");
    EXPECT_EQ(opened.GetTasks().at(4)->GetFrequencyAsString(), "Daily");
    EXPECT_EQ(opened.GetTasks().at(5)->GetFrequencyAsString(), "Interval");

    // Open kept the path: Save writes the same file again, unchanged.
    ASSERT_EQ(opened.Save(), 1) << opened.GetLastErrorText();
    EXPECT_EQ(ReadFile(path), written);

    // Text round trip: scheduler to text and back must give the same text and the same archive
    // bytes as the file on disk.
    const std::string text = SchedulerToText(opened);
    std::string error;
    const auto fromText = SchedulerFromText(text, error);
    ASSERT_NE(fromText, nullptr) << error;
    EXPECT_EQ(SchedulerToText(*fromText), text);
    EXPECT_EQ(WriteArchiveObject(*fromText), written);

    const std::string taskText = TaskToText(*opened.GetTasks().at(1));
    const auto task = TaskFromText(taskText, error);
    ASSERT_NE(task, nullptr) << error;
    EXPECT_EQ(TaskToText(*task), taskText);
}

TEST(ScheduleFile, SavedFileIsPrivateAndAFailedSaveLeavesTheOldOne) {
    testsupport::TempDir dir;
    const std::string path = dir.File("private.tdw");
    auto scheduler = testsupport::MakeSampleSchedule();
    ASSERT_EQ(scheduler->SaveAs(path), 1) << scheduler->GetLastErrorText();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner may read or write the saved file; the sample task holds a %PASSWORD%
    // translation.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string before = ReadFile(path);

    // The new file cannot be written whole: the save fails and says so.
    scheduler->Empty();
    {
        // While limit is in scope, writes are capped at 16 bytes, so even the emptied schedule
        // cannot be written whole.
        testsupport::FileSizeLimit limit(16);
        EXPECT_EQ(scheduler->Save(), 0);
    }
    EXPECT_NE(scheduler->GetLastErrorText().find(path), std::string::npos);
    // The failed save must leave the earlier file byte for byte, and its error text must name the
    // path.
    EXPECT_EQ(ReadFile(path), before);

    CScheduler unnamed;
    // A scheduler that was never opened or saved has no path, so Save returns 0.
    EXPECT_EQ(unnamed.Save(), 0);
}

TEST(ScheduleFile, ASaveNeverWritesOverAFileChangedSinceItWasRead) {
    testsupport::IsolatedSettings settings;
    const std::string path = settings.Dir().File("main.tdw");
    const std::string users = settings.Dir().File("users.tdw");
    CScheduler theirs;
    CTask task;
    task.SetDescription("Written by the user meanwhile");
    theirs.AddTask(task);
    ASSERT_EQ(theirs.SaveAs(users), 1);
    const std::string usersBytes = ReadFile(users);

    using Change = void (*)(const std::string& path, const std::string& users);
    // After Open, the file is changed in one of four ways: a new file renamed over it, other bytes
    // written in place, cut to four bytes, or deleted.
    struct Case {
        const char* what;
        Change change;
    } cases[] = {
        {"renamed over it",
         [](const std::string& p, const std::string& u) {
             const std::string next = p + ".new";
             WriteFile(next, ReadFile(u));
             ASSERT_EQ(::rename(next.c_str(), p.c_str()), 0);
         }},
        {"rewritten in place",
         [](const std::string& p, const std::string& u) { WriteFile(p, ReadFile(u)); }},
        {"cut short in place",
         [](const std::string& p, const std::string&) { WriteFile(p, "half"); }},
        {"removed", [](const std::string& p, const std::string&) { ::unlink(p.c_str()); }},
    };
    for (const Case& c : cases) {
        auto mine = testsupport::MakeSampleSchedule();
        ASSERT_EQ(mine->SaveAs(path), 1) << c.what;
        // Saving again right after SaveAs must succeed, because the file still holds what this
        // scheduler wrote itself.
        ASSERT_EQ(mine->Save(), 1) << c.what;  // its own last write is no change
        CScheduler opened;
        ASSERT_EQ(opened.Open(path), 1) << c.what;
        c.change(path, users);
        // The state after the change is recorded, so the refused Save can be checked to leave it
        // untouched and not to recreate a removed file.
        const bool existed = testsupport::FileExists(path);
        const std::string onDisk = ReadFile(path);
        EXPECT_EQ(opened.Save(), 0) << c.what;
        EXPECT_NE(opened.GetLastErrorText().find("changed on disk"), std::string::npos)
            << c.what << ": " << opened.GetLastErrorText();
        EXPECT_EQ(testsupport::FileExists(path), existed) << c.what;
        EXPECT_EQ(ReadFile(path), onDisk) << c.what;
        // Saving there on purpose still works.
        EXPECT_EQ(opened.SaveAs(path), 1) << c.what;
    }
    // The other schedule's file only supplied the replacement bytes and must be unchanged at the
    // end.
    EXPECT_EQ(ReadFile(users), usersBytes);
}

TEST(ScheduleFile, SavingThroughASymbolicLinkKeepsTheLink) {
    testsupport::TempDir dir;
    const std::string target = dir.File("real.tdw");
    const std::string link = dir.File("main.tdw");
    auto scheduler = testsupport::MakeSampleSchedule();
    ASSERT_EQ(scheduler->SaveAs(target), 1);
    // The link target is relative, so it resolves to real.tdw in the same directory as the link.
    ASSERT_EQ(::symlink("real.tdw", link.c_str()), 0);

    CScheduler opened;
    ASSERT_EQ(opened.Open(link), 1) << opened.GetLastErrorText();
    CTask task;
    task.SetDescription("Added through the link");
    opened.AddTask(task);
    ASSERT_EQ(opened.Save(), 1) << opened.GetLastErrorText();
    // The second Save must also succeed, so the first save through the link must not leave the
    // file looking changed on disk.
    ASSERT_EQ(opened.Save(), 1) << opened.GetLastErrorText();

    struct stat st {};
    // lstat inspects the link itself: it must still be a symbolic link, and the added task must be
    // found by opening the target.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    CScheduler reread;
    ASSERT_EQ(reread.Open(target), 1) << reread.GetLastErrorText();
    EXPECT_EQ(reread.GetTaskCount(), opened.GetTaskCount());
}

// Two forked processes keep saving 300-task schedules with different descriptions to one path
// while the parent opens it up to 200 times; every Open must succeed, so a reader never sees a
// mixed or cut-short file.
TEST(ScheduleFile, ProcessesSavingAtOnceNeverLeaveAMixedFile) {
    testsupport::TempDir dir;
    const std::string path = dir.File("shared.tdw");
    auto saver = [&](const std::string& description) {
        return [&, description] {
            CScheduler scheduler;
            CTask task;
            task.SetDescription(description);
            // The same task added 300 times gives 300 tasks, so each save writes a sizeable file.
            for (int i = 0; i < 300; ++i) scheduler.AddTask(task);
            // SaveAs: each writes over the other's file on purpose (Save
            // would refuse a file the other process changed).
            for (int round = 0; round < 40; ++round)
                if (!scheduler.SaveAs(path)) return 1;
            // The lambda's return value becomes the child's exit status, which WaitChild must
            // report as 0.
            return 0;
        };
    };
    const pid_t a = testsupport::ForkChild(saver("written by the first process"));
    const pid_t b = testsupport::ForkChild(saver("written by the second process, a longer text"));
    int opened = 0;
    for (int i = 0; i < 200; ++i) {
        // The file may not exist yet before the first save finishes; those tries are skipped.
        if (!testsupport::FileExists(path)) continue;
        CScheduler reader;
        ASSERT_EQ(reader.Open(path), 1) << reader.GetLastErrorText();
        ++opened;
    }
    EXPECT_EQ(testsupport::WaitChild(a), 0);
    EXPECT_EQ(testsupport::WaitChild(b), 0);
    CScheduler last;
    ASSERT_EQ(last.Open(path), 1) << last.GetLastErrorText();
    // Whichever process wrote last, the file must hold exactly its 300 tasks.
    EXPECT_EQ(last.GetTaskCount(), 300);
}

TEST(ScheduleFile, ABadFileFailsToOpenAndLeavesTheScheduleAsItWas) {
    testsupport::IsolatedSettings settings;
    const std::string path = settings.Dir().File("bad.tdw");
    const std::string good = WriteArchiveObject(*testsupport::MakeSampleSchedule());

    CScheduler scheduler;
    CTask keep;
    keep.SetDescription("keep me");
    scheduler.AddTask(keep);
    // The save gives the scheduler a path and content that every failed Open must leave as they
    // were.
    ASSERT_EQ(scheduler.SaveAs(settings.Dir().File("own.tdw")), 1);
    const std::string own = WriteArchiveObject(scheduler);

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"trailing bytes", good + std::string(3, '\0')},
        {"a task where the schedule belongs", WriteArchiveObject(keep)},
        {"not an archive", "<Scheduler>hello</Scheduler>"},
        // Class records (33 bytes), thread data (8), version, suspended,
        // highest ID, two words: the task count sits at 57.
        {"huge task count",
         good.substr(0, 57) + std::string("\xff\xff\xff\x7f", 4) + good.substr(61)},
        {"negative task count",
         good.substr(0, 57) + std::string("\xff\xff\xff\xff", 4) + good.substr(61)},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        // Each bad file must fail with an error text, and the content and path must stay those of
        // own.tdw.
        EXPECT_EQ(scheduler.Open(path), 0) << c.what;
        EXPECT_FALSE(scheduler.GetLastErrorText().empty()) << c.what;
        EXPECT_EQ(WriteArchiveObject(scheduler), own) << c.what;
        EXPECT_EQ(scheduler.GetPath(), settings.Dir().File("own.tdw")) << c.what;
    }
    // A file that does not exist fails the same way and changes nothing.
    EXPECT_EQ(scheduler.Open(settings.Dir().File("missing.tdw")), 0);
    EXPECT_EQ(WriteArchiveObject(scheduler), own);
}

TEST(ScheduleFile, DuplicateTaskIdsAreRefused) {
    CScheduler scheduler;
    CTask a;
    scheduler.AddTask(a);
    CTask b;
    scheduler.AddTask(b);
    std::string bytes = WriteArchiveObject(scheduler);
    // Each task stores version 4, Enabled 1, Log 0 and then its ID.
    const std::string idTwo = std::string("\x04\0\0\0\x01\0\0\0\0\0\0\0\x02\0\0\0", 16);
    const std::size_t at = bytes.find(idTwo);
    ASSERT_NE(at, std::string::npos);
    // Offset 12 in the pattern is the low byte of the second task's ID; setting it to 1 gives both
    // tasks ID 1, and reading must fail with an error saying so.
    bytes[at + 12] = 1;
    std::string error;
    EXPECT_EQ(ReadArchiveObject(bytes, CScheduler::classCScheduler, error), nullptr);
    EXPECT_NE(error.find("twice"), std::string::npos);
}

// Tasks get IDs 1 to 4; after 3 is deleted a second delete returns 0, and the next AddTask returns
// 3, the lowest free ID, and writes it back into the task passed in.
TEST(ScheduleFile, AddTaskTakesTheLowestFreeId) {
    CScheduler scheduler;
    CTask task;
    for (int i = 0; i < 4; ++i) scheduler.AddTask(task);
    EXPECT_EQ(scheduler.DeleteTask(3), 1);
    EXPECT_EQ(scheduler.DeleteTask(3), 0);
    EXPECT_EQ(scheduler.AddTask(task), 3);
    EXPECT_EQ(task.GetID(), 3);
    task.SetDescription("replaced");
    // SetTask replaces the filed task with the same ID; the filed object stays distinct from the
    // local one.
    scheduler.SetTask(task);
    CTask* filed = nullptr;
    ASSERT_TRUE(scheduler.GetTask(3, filed));
    EXPECT_EQ(filed->GetDescription(), "replaced");
    EXPECT_NE(filed, &task);
    scheduler.Empty();
    EXPECT_EQ(scheduler.GetTaskCount(), 0);
    EXPECT_EQ(scheduler.GetHighestTaskID(), 0);
}

TEST(TextWrapper, LayoutAndRefusals) {
    // Layout: the length in decimal, then each byte as two uppercase hex digits followed by a
    // space.
    EXPECT_EQ(WrapArchiveBytes("Task", std::string("\x01\xab\x00", 3)),
              "<Task><DataLength>3</DataLength><BinaryData>01 AB 00 </BinaryData></Task>");
    std::string bytes;
    std::string error;
    // Unwrapping accepts a root tag in other letter case, spaces around the length and lowercase
    // hex.
    EXPECT_TRUE(UnwrapArchiveBytes(
        "<task><DataLength> 2 </DataLength><BinaryData>0a FF </BinaryData></task>", "Task", bytes,
        error))
        << error;
    EXPECT_EQ(bytes, "\x0a\xff");

    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"length differs",
         "<Task><DataLength>4</DataLength><BinaryData>01 02 03 </BinaryData></Task>"},
        {"huge length",
         "<Task><DataLength>4000000000</DataLength><BinaryData>01 </BinaryData></Task>"},
        {"negative length",
         "<Task><DataLength>-3</DataLength><BinaryData>01 02 03 </BinaryData></Task>"},
        {"no length", "<Task><BinaryData>01 </BinaryData></Task>"},
        {"wrong root",
         "<Scheduler><DataLength>1</DataLength><BinaryData>01 </BinaryData></Scheduler>"},
        {"not hex", "<Task><DataLength>2</DataLength><BinaryData>0G 11 </BinaryData></Task>"},
        {"no separator", "<Task><DataLength>2</DataLength><BinaryData>01x11 </BinaryData></Task>"},
        {"not XML", "<Task><DataLength>1</DataLength><BinaryData>01 "},
    };
    // Each case must fail with an error text: a wrong, out-of-range or missing length, the wrong
    // root, a bad hex digit, a missing separator, or unclosed XML.
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(UnwrapArchiveBytes(c.text, "Task", bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }

    // Well-formed wrappers whose bytes are not a task.
    CScheduler scheduler;
    const std::string schedulerBytes = WriteArchiveObject(scheduler);
    // A well-formed wrapper is still refused when its bytes are a scheduler or are too short to
    // read as a task.
    EXPECT_EQ(TaskFromText(WrapArchiveBytes("Task", schedulerBytes), error), nullptr);
    EXPECT_EQ(TaskFromText(WrapArchiveBytes("Task", "\xff\xff\x01"), error), nullptr);
    EXPECT_EQ(SchedulerFromText(WrapArchiveBytes("Task", schedulerBytes), error), nullptr);
    // The root name is matched without regard to case, but SchedulerFromText still refuses a Task
    // root even around valid scheduler bytes.
    EXPECT_NE(SchedulerFromText(WrapArchiveBytes("SCHEDULER", schedulerBytes), error), nullptr)
        << error;
}

}  // namespace
