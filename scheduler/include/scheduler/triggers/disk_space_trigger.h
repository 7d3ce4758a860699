#pragma once
// CDiskSpaceTrigger: fires when the bytes free on the volume holding
// RootPathName (a drive letter through the drive map, or a path) become more
// than, less than or equal to RefBytes.
#include <cstdint>
#include <optional>
#include <string>

#include "scheduler/triggers/timed_trigger.h"

class CDiskSpaceTrigger : public CBaseTimedTrigger {
    VESK_DECLARE_SERIAL(CDiskSpaceTrigger)
  public:
    enum Operator : std::int32_t { opMoreThan = 0, opLessThan = 1, opEqual = 2 };

    std::string GetFrequencyAsString() const override { return "Disk Space"; }
    std::string GetNextRunTimeAsString() const override { return "Disk space"; }
    std::unique_ptr<CBaseTrigger> Clone() const override {
        return std::make_unique<CDiskSpaceTrigger>(*this);
    }
    // The edge rule over the comparison; a volume that cannot be read logs
    // and counts as false.
    bool CheckTrigger() override;
    void Serialize(CArchive& ar) override;

    const std::string& GetRootPathName() const { return m_strRootPathName; }
    void SetRootPathName(const std::string& path) { m_strRootPathName = path; }
    std::int32_t GetOperator() const { return m_nOperator; }
    void SetOperator(std::int32_t op) { m_nOperator = op; }
    double GetRefBytes() const { return m_dRefBytes; }
    void SetRefBytes(double bytes) { m_dRefBytes = bytes; }

    // The bytes free to unprivileged users on the volume of `path`.
    static std::optional<std::uint64_t> FreeBytes(const std::string& path);

  private:
    std::string m_strRootPathName;
    std::int32_t m_nOperator = opLessThan;
    double m_dRefBytes = 0;
    int m_nLastState = -1;
};
