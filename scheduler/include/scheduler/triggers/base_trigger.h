#pragma once
// CBaseTrigger: what decides when a task runs. The scheduler asks
// IsTriggered on every visit of the task.
#include <map>
#include <memory>
#include <string>

#include "scheduler/archive/archive.h"

class CTask;

// Substitutions of a task or schedule: key text to value text.
using TranslationMap = std::map<std::string, std::string>;

class CBaseTrigger : public CObject {
    VESK_DECLARE_SERIAL(CBaseTrigger)
  public:
    CBaseTrigger() = default;
    CBaseTrigger(const CBaseTrigger& other) : CObject(other) {}
    CBaseTrigger& operator=(const CBaseTrigger&) { return *this; }
    ~CBaseTrigger() override = default;

    virtual std::string GetNextRunTimeAsString() const { return "Never"; }
    virtual std::string GetLastRunTimeAsString() const { return "Never"; }
    virtual std::string GetFrequencyAsString() const { return "Never"; }
    virtual std::unique_ptr<CBaseTrigger> Clone() const = 0;
    virtual bool IsTriggered() { return false; }
    // Ends what a check left going in the background (a program the trigger
    // started); the next check starts afresh.
    virtual void CancelCheck() {}
    // To the task's log, or without a task to the common error log.
    virtual void LogError(const std::string& text) const;
    // Returns the changed flag and clears it.
    virtual bool HasChanged();

    void Serialize(CArchive& ar) override;

    void SetTask(CTask* task) { m_pTask = task; }
    CTask* GetTask() const { return m_pTask; }

    // Replaces every key of the task's translation strings in `text` by its
    // value (with single quotes doubled when `escapeQuotes`).
    std::string TranslateString(const std::string& text, bool escapeQuotes) const;

  protected:
    void SetChanged() { m_bChanged = true; }

  private:
    bool m_bChanged = false;
    CTask* m_pTask = nullptr;
};

// Applies the substitutions of `map` to `text`, as the trigger and the action
// translations do.
std::string ApplyTranslations(std::string text, const TranslationMap& map, bool escapeQuotes);
