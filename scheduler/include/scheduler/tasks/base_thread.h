#pragma once
// CBaseThread: the stored layer under the scheduler (its thread-creation
// flags). The thread itself belongs to the scheduler's run loop.
#include <cstdint>

#include "scheduler/archive/archive.h"

class CBaseThread : public CObject {
    VESK_DECLARE_SERIAL(CBaseThread)
  public:
    void Serialize(CArchive& ar) override;

    std::int32_t GetCreateFlags() const { return m_dwCreateFlags; }
    void SetCreateFlags(std::int32_t flags) { m_dwCreateFlags = flags; }

  protected:
    CBaseThread() = default;
    CBaseThread(const CBaseThread&) = default;
    CBaseThread& operator=(const CBaseThread&) = default;

  private:
    std::int32_t m_dwCreateFlags = 0;
};
