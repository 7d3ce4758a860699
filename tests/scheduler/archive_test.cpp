// The object archive's byte layout and its refusal of bad input.
#include "scheduler/archive/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "golden.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/task.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/schedule_triggers.h"

namespace {

using testsupport::Hex;

// Four writes share one archive: a null, a first CRunProgram, a second one, and the first again.
TEST(ObjectArchive, ClassRecordsAndReferencesShareOneCounter) {
    CRunProgram first;
    CRunProgram second;
    const std::size_t oneObject = WriteArchiveObject(first).size();
    CArchive ar;
    ar.WriteObject(nullptr);
    ar.WriteObject(&first);
    ar.WriteObject(&second);
    ar.WriteObject(&first);
    const std::string& bytes = ar.Bytes();
    // null; new class CRunProgram (index 1, schema 3); the object takes
    // index 2 and its data opens with the class record of CBaseAction (3).
    EXPECT_EQ(Hex(bytes.substr(0, 2)), "0000");
    // A new class record is the word FFFF, the schema word, the name length (0x000B = 11 for
    // CRunProgram) and then the name. All words are little-endian, as the classRecord helper below
    // builds them.
    EXPECT_EQ(Hex(bytes.substr(2, 6)), "ffff03000b00");
    EXPECT_EQ(bytes.substr(8, 11), "CRunProgram");
    EXPECT_EQ(Hex(bytes.substr(19, 6)), "ffff01000b00");
    // CBaseAction's record ends at byte 36, and its schema word is 1.
    EXPECT_EQ(bytes.substr(25, 11), "CBaseAction");
    // The second object (index 4) refers back to both classes.
    const std::string secondBytes = bytes.substr(2 + oneObject);
    // A class reference sets bit 15 on the index, stored low byte first: 0x8001 for CRunProgram
    // and 0x8003 for CBaseAction.
    EXPECT_EQ(Hex(secondBytes.substr(0, 2)), "0180");
    EXPECT_EQ(Hex(secondBytes.substr(2, 2)), "0380");
    // Writing the first object again refers back to index 2.
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 2)), "0200");
}

TEST(ObjectArchive, LargeIndexesUseTheEscape) {
    // Indexes: CDosCommand 1, first object 2, CRunProgram 3, CBaseAction 4,
    // then one a further object; COrvandelMacro then lands on 7FFF.
    std::vector<CDosCommand> filler(0x7FFF - 4);
    COrvandelMacro a;
    COrvandelMacro b;
    CArchive ar;
    for (const CDosCommand& c : filler) ar.WriteObject(&c);
    ar.WriteObject(&a);
    const std::size_t beforeB = ar.Bytes().size();
    ar.WriteObject(&b);
    const std::string classOfB = ar.Bytes().substr(beforeB, 6);
    // The word 7FFF escapes to a 32-bit value, where bit 31 marks a class as bit 15 does in a
    // short word.
    EXPECT_EQ(Hex(classOfB), "ff7fff7f0080");  // 7FFF, 80000000 | 7FFF
    const std::size_t beforeRefs = ar.Bytes().size();
    ar.WriteObject(&a);          // object index 8000
    ar.WriteObject(&filler[0]);  // object index 2
    // Index 0x8000 needs the escape and a 32-bit value, while index 2 still fits a short word, so
    // both forms mix in one stream.
    EXPECT_EQ(Hex(ar.Bytes().substr(beforeRefs)), "ff7f008000000200");

    // The reader follows the long class reference back to the right class.
    CArchive reader(std::string_view(ar.Bytes()).substr(0, beforeRefs));
    for (std::size_t i = 0; i < filler.size(); ++i)
        ASSERT_NE(reader.ReadObject(CBaseAction::classCBaseAction, false), nullptr)
            << reader.Error();
    ASSERT_NE(reader.ReadObject(CBaseAction::classCBaseAction, false), nullptr) << reader.Error();
    // b opens with a long class reference, so its class comes out right only if the reader maps
    // 0x7FFF back to COrvandelMacro.
    auto readB = reader.ReadObject(CBaseAction::classCBaseAction, false);
    ASSERT_NE(readB, nullptr) << reader.Error();
    EXPECT_EQ(&readB->GetRuntimeClass(), &COrvandelMacro::classCOrvandelMacro);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ObjectArchive, ValuesHaveTheirWidths) {
    CArchive ar;
    std::int32_t number = -2;
    std::uint16_t word = 0x1234;
    std::string text(300, 'x');
    std::vector<std::string> list{"a", "bc"};
    std::map<std::string, std::string> map{{"%K%", "v"}};
    COleDateTime date(2026, 12, 12, 9, 30, 0);
    COleDateTimeSpan span(0, 0, 1, 0);
    ar.Int(number);
    ar.Word(word);
    ar.String(text);
    ar.StringList(list);
    ar.StringMap(map);
    ar.Date(date);
    ar.Span(span);
    const std::string& b = ar.Bytes();
    // This is -2 in 32-bit two's complement, low byte first.
    EXPECT_EQ(Hex(b.substr(0, 4)), "feffffff");
    EXPECT_EQ(Hex(b.substr(4, 2)), "3412");
    // A 300-byte string is the byte FF, then the 16-bit length 0x012C, then the text. Shorter
    // strings use a single length byte, so the list starts at 6 + 3 + 300 = 309.
    EXPECT_EQ(Hex(b.substr(6, 3)), "ff2c01");
    // String list: 16-bit element count.
    EXPECT_EQ(Hex(b.substr(309, 7)), "02000161026263");
    // String map: 32-bit count.
    EXPECT_EQ(Hex(b.substr(316, 4)), "01000000");
    // Date-time: status 0, then the day count.
    const std::size_t at = 316 + 4 + 4 + 2;
    // at = 326, which is past the map count (4), "%K%" with its length byte (4) and "v" with its
    // length byte (2). A date is a 32-bit status followed by an 8-byte double.
    EXPECT_EQ(Hex(b.substr(at, 4)), "00000000");
    double days = 0;
    // memcpy reads the day count without dereferencing a possibly unaligned double.
    std::memcpy(&days, b.data() + at + 4, 8);
    EXPECT_DOUBLE_EQ(days, COleDateTime(2026, 12, 12, 9, 30, 0).ToVariantDate());

    // Reading back in the same order, with AtEnd after the last field, shows each reader consumes
    // exactly its writer's width.
    CArchive reader(b);
    std::int32_t n2 = 0;
    std::uint16_t w2 = 0;
    std::string t2;
    std::vector<std::string> l2;
    std::map<std::string, std::string> m2;
    COleDateTime d2;
    COleDateTimeSpan s2;
    reader.Int(n2);
    reader.Word(w2);
    reader.String(t2);
    reader.StringList(l2);
    reader.StringMap(m2);
    reader.Date(d2);
    reader.Span(s2);
    ASSERT_FALSE(reader.Failed()) << reader.Error();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(n2, number);
    EXPECT_EQ(w2, word);
    EXPECT_EQ(t2, text);
    EXPECT_EQ(l2, list);
    EXPECT_EQ(m2, map);
    EXPECT_EQ(d2, date);
    EXPECT_EQ(s2, span);
}

TEST(ObjectArchive, RefusesMisplacedUnknownAndBaseClasses) {
    // Builds a bare class record (FFFF, schema, name length, name) with no object data, so each
    // case can pick any class name and schema.
    auto classRecord = [](std::uint16_t schema, const std::string& name) {
        ArchiveWriter w;
        w.WriteWord(0xFFFF);
        w.WriteWord(schema);
        w.WriteWord(static_cast<std::uint16_t>(name.size()));
        w.WriteRaw(name);
        return w.Bytes();
    };
    COnce once;
    // onceBytes begins with COnce's 11-byte class record (6 header bytes and the 5-letter name).
    // substr(11) is therefore the object data, ready to follow a record with another schema.
    const std::string onceBytes = WriteArchiveObject(once);
    struct Case {
        const char* what;
        std::string bytes;
        const CRuntimeClass* expected;
    } cases[] = {
        {"unknown class", classRecord(1, "CEvilTrigger") + std::string(40, '\0'),
         &CBaseTrigger::classCBaseTrigger},
        {"trigger where an action belongs", onceBytes, &CBaseAction::classCBaseAction},
        {"base layer as an object", classRecord(1, "CBaseTrigger") + std::string(4, '\0'),
         &CBaseTrigger::classCBaseTrigger},
        {"schema from the future", classRecord(9, "COnce") + onceBytes.substr(11),
         &CBaseTrigger::classCBaseTrigger},
        {"schema zero", classRecord(0, "COnce") + onceBytes.substr(11),
         &CBaseTrigger::classCBaseTrigger},
        {"class name too long", classRecord(1, std::string(64, 'C')),
         &CBaseTrigger::classCBaseTrigger},
        {"class reference to nothing", std::string("\x05\x80", 2),
         &CBaseTrigger::classCBaseTrigger},
        {"object reference to nothing", std::string("\x05\x00", 2),
         &CBaseTrigger::classCBaseTrigger},
        {"null where an object is required", std::string("\x00\x00", 2),
         &CBaseTrigger::classCBaseTrigger},
        {"trailing bytes", onceBytes + "x", &CBaseTrigger::classCBaseTrigger},
        {"empty", std::string(), &CBaseTrigger::classCBaseTrigger},
    };
    // Every case must be refused with null and a non-empty message. The two-byte cases are 0x8005
    // and 0x0005, which refer to index 5 before anything has been numbered.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ReadArchiveObject(c.bytes, *c.expected, error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ObjectArchive, AnUnknownClassNameIsReportedWithItsControlBytesEscaped) {
    ArchiveWriter w;
    w.WriteWord(0xFFFF);
    w.WriteWord(1);
    // The name holds control bytes, a backslash and a byte above 0x7F. The literal is split before
    // "2J" so the 2 is not read as a further hex digit of \x9b. The expected message quotes the
    // name with those bytes as uppercase \xHH and the backslash doubled.
    const std::string name =
        "C\x1b]0;owned\x07\\\x9b"
        "2J";
    w.WriteWord(static_cast<std::uint16_t>(name.size()));
    w.WriteRaw(name);
    std::string error;
    EXPECT_EQ(ReadArchiveObject(w.Bytes(), CBaseTrigger::classCBaseTrigger, error), nullptr);
    EXPECT_EQ(error, "unknown class \"C\\x1B]0;owned\\x07\\\\\\x9B2J\"");
}

TEST(ObjectArchive, EveryTruncationOfAValidTaskFails) {
    sched::ScopedClock clock([] { return COleDateTime(2026, 12, 12, 8, 0, 0); });
    CTask task;
    CDaily daily;
    task.SetTrigger(&daily);
    CDosCommand command;
    command.SetCommandLine("ls -l");
    task.AddAction(command);
    task.SetTranslationString("%USER%", "me");
    const std::string bytes = WriteArchiveObject(task);
    std::string error;
    ASSERT_NE(ReadArchiveObject(bytes, CTask::classCTask, error), nullptr) << error;
    // Every strict prefix, down to the empty string, must fail, while the check above shows the
    // full bytes read.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_EQ(ReadArchiveObject(bytes.substr(0, size), CTask::classCTask, error), nullptr)
            << size;
}

TEST(ObjectArchive, DayCountsConvertToWholeSecondsAtTheBoundary) {
    struct Case {
        double days;
        COleDateTime expected;
    } cases[] = {
        {0.0, COleDateTime(1899, 12, 30, 0, 0, 0)},
        {2.5, COleDateTime(1900, 1, 1, 12, 0, 0)},
        {-1.25, COleDateTime(1899, 12, 29, 6, 0, 0)},
        {32964.0, COleDateTime(1990, 4, 1, 0, 0, 0)},
        // 09:00 plus an hour as a double sum lands a hair under 10:00.
        {46368.375 + 1.0 / 24.0, COleDateTime(2026, 12, 12, 10, 0, 0)},
        {46368.41666666, COleDateTime(2026, 12, 12, 10, 0, 0)},
    };
    // Day counts follow the OLE automation date, where 0 is 1899-12-30. For negative counts the
    // fraction still adds time, so -1.25 is one day back at 06:00. Each result must also survive a
    // round trip through ToVariantDate.
    for (const Case& c : cases) {
        // 0.41666666 days is about 35999.9994 seconds, which rounds to 10:00:00, so reading keeps
        // whole seconds.
        const COleDateTime read = COleDateTime::FromVariantDate(c.days);
        EXPECT_EQ(read, c.expected) << c.days;
        EXPECT_EQ(COleDateTime::FromVariantDate(read.ToVariantDate()), read) << c.days;
    }
    // Statuses other than valid travel with a zero day count.
    for (auto status : {COleDateTime::error, COleDateTime::invalid, COleDateTime::null}) {
        COleDateTime date(2026, 1, 2, 3, 4, 5);
        date.SetStatus(status);
        CArchive ar;
        ar.Date(date);
        // After the four status bytes come eight zero bytes, whatever date the value held before
        // SetStatus.
        EXPECT_EQ(testsupport::Hex(ar.Bytes().substr(4)), "0000000000000000");
        CArchive reader(ar.Bytes());
        COleDateTime read;
        reader.Date(read);
        ASSERT_FALSE(reader.Failed()) << reader.Error();
        EXPECT_EQ(read.GetStatus(), status);
        // A null date formats as empty text, and the other statuses format as Invalid DateTime.
        EXPECT_EQ(read.Format("%Y"), status == COleDateTime::null ? "" : "Invalid DateTime");
    }
    // Status word 3 is followed by a zero day count, and the reader must fail rather than accept
    // it.
    const std::string statusThree("\x03\0\0\0\0\0\0\0\0\0\0\0", 12);
    CArchive badStatus(statusThree);
    COleDateTime ignored;
    badStatus.Date(ignored);
    EXPECT_TRUE(badStatus.Failed());
    // Both NaN and 1e300 days must give an invalid date.
    EXPECT_FALSE(COleDateTime::FromVariantDate(std::nan("")).IsValid());
    EXPECT_FALSE(COleDateTime::FromVariantDate(1e300).IsValid());
    // Adding the integer 3600 advances by seconds, so 09:00 becomes 10:00.
    EXPECT_EQ((COleDateTime(2026, 12, 12, 9, 0, 0) + 3600).Format("%H:%M:%S"), "10:00:00");
}

}  // namespace
