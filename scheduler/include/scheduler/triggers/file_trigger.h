#pragma once
// CFileTrigger: fires when a file (a path, or a pattern whose first match
// counts) comes to exist, goes away, is unlocked, changes or is read. The
// file is looked up by path at every check, so a save that writes a
// temporary file and renames it over the old one is seen as a change.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "scheduler/triggers/timed_trigger.h"

class CFileTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CFileTrigger)
  public:
    enum Operation : std::int32_t {
        opExists = 0,
        opNotExists = 1,
        opExistsNotLocked = 2,
        opChanged = 3,
        opChangedNotLocked = 4,
        opAccessed = 5,
    };

    CFileTrigger();
    std::string GetFrequencyAsString() const override { return "File"; }
    std::string GetNextRunTimeAsString() const override;
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CFileTrigger>(*this);
    }
    bool CheckTrigger() override;
    void Serialize(CArchive& ar) override;

    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& name) { m_strFileName = name; }
    std::int32_t GetOperation() const { return m_nOperation; }
    void SetOperation(std::int32_t operation) { m_nOperation = operation; }
    // Notes the file's present status, against which changes are found.
    void RecordStatus();

    // What a change or an access is measured by; absent for a missing file.
    struct Status {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        std::int64_t accessedNs = 0;
    };

  private:
    // The native path of the file, or of the first match of a pattern.
    std::optional<std::string> ResolveFile() const;
    // True when the status differs in the fields the operation looks at;
    // notes the new status when it does.
    bool StatusMoved(const std::optional<Status>& now, bool access);

    std::string m_strFileName;
    std::int32_t m_nOperation = opExists;
    int m_nLastState = -1;
    bool m_bStatusRecorded = false;
    std::optional<Status> m_status;
};
