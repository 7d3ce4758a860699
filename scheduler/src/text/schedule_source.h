#pragma once
// Feeds a loading archive from the readable form, so each class's own
// Serialize builds the objects.
#include <toml++/toml.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "value_forms.h"

namespace schedule_text {

class ScheduleSource : public CArchiveValueSource {
  public:
    // `root` is the table of the outermost object; `name` names the text in
    // error messages.
    ScheduleSource(const toml::table& root, std::string name);

    const CRuntimeClass* BeginObject(const CRuntimeClass& expected, bool allowNull,
                                     CArchive& ar) override;
    void EndObject(CArchive& ar) override;
    void OnLayer(CArchive& ar) override;
    void Fill(const ArchiveValue& value, CArchive& ar) override;

    // Where the last object read or being read starts: the place of an
    // error the source did not report itself.
    std::string LastPlace() const { return Place(m_name, m_lastRegion); }
    bool ReportedError() const { return m_reported; }

  private:
    struct Frame {
        const toml::table* table = nullptr;
        const CRuntimeClass* runtimeClass = nullptr;
        std::vector<const CRuntimeClass*> chain;
        int layer = -1;
        std::size_t field = 0;
        std::string_view listKey;
        std::size_t listPosition = 0;
        std::optional<std::array<std::int32_t, 7>> weekdays;
        std::size_t weekdayCount = 0;
        std::optional<std::array<std::int32_t, 4>> parts;
        std::size_t partCount = 0;
        std::optional<std::array<std::uint16_t, 2>> hotKey;
        std::size_t hotKeyCount = 0;
    };

    void Fail(CArchive& ar, const toml::source_region& region, const std::string& message);
    const toml::node* ChildNode(Frame& parent, std::string_view& noun);
    const CRuntimeClass* ClassOf(const toml::table& table, const CRuntimeClass& expected,
                                 std::string_view noun, CArchive& ar);
    bool CheckKeys(const toml::table& table, const CRuntimeClass& runtimeClass, CArchive& ar);
    const FieldSpec* NextField(Frame& frame, CArchive& ar);
    void FillCount(Frame& frame, const FieldSpec& field, std::int32_t& count, CArchive& ar);
    void FillGathered(Frame& frame, const FieldSpec& field, std::int32_t& value, CArchive& ar);
    void FillHotKey(Frame& frame, const FieldSpec& field, std::uint16_t& value, CArchive& ar);

    const toml::table& m_root;
    std::string m_name;
    std::vector<Frame> m_frames;
    toml::source_region m_lastRegion;
    bool m_reported = false;
};

}  // namespace schedule_text
