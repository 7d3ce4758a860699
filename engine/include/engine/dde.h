#pragma once
// One client conversation of the DDE commands, carried over D-Bus
// (common/dde_bus.h): open an application and topic, execute commands
// (method calls), peek and poke items (properties). Codes follow the
// classic DDE client library, so that macros and logs read the same.
#include <cstdint>
#include <string>

#include "common/dde_bus.h"

class DDE {
  public:
    // The class's own codes.
    static constexpr unsigned kLockedOut = 101;  // the bus could not be used
    static constexpr unsigned kInUse = 102;      // this object already has a conversation
    static constexpr unsigned kUnadviseItem = 103;
    static constexpr unsigned kUnknownError = 104;
    // The client library's codes this implementation gives.
    static constexpr unsigned kDataAckTimeout = 0x4002;
    static constexpr unsigned kExecAckTimeout = 0x4005;
    static constexpr unsigned kInvalidParameter = 0x4006;
    static constexpr unsigned kMemoryError = 0x4008;
    static constexpr unsigned kNotProcessed = 0x4009;
    static constexpr unsigned kNoConversation = 0x400A;
    static constexpr unsigned kPokeAckTimeout = 0x400B;
    static constexpr unsigned kServerDied = 0x400E;
    static constexpr unsigned kSystemError = 0x400F;
    static constexpr int kDefaultTimeoutMs = 1000;

    DDE();
    ~DDE();
    DDE(const DDE&) = delete;
    DDE& operator=(const DDE&) = delete;

    bool Open(const std::string& server, const std::string& topic);
    bool Close();
    // The item's value into Data(); true when data came back.
    bool Peek(const std::string& item);
    bool Poke(const std::string& item, const std::string& value);
    bool Execute(const std::string& command);
    // Every non-blank line of the file, executed; true once it was read.
    bool ExecuteScript(const std::string& file);

    const std::string& Data() const { return m_data; }
    bool IsConnected() const { return m_conversation.IsOpen(); }
    // The code, and with `text` its message ("0x400a DDEML - No
    // conversation established"). An unknown code becomes kUnknownError.
    unsigned GetLastError(std::string* text = nullptr);
    // What the last failure was, with the D-Bus detail, for logs.
    std::string Describe();

    static int GetInstanceCount();
    static int GetTimeout();
    static void SetTimeout(int milliseconds);
    static void EnableWrites();
    static void DisableWrites();
    // True while writes are refused.
    static bool GetWriteStatus();

  private:
    enum class Transaction { kConnect, kRequest, kPoke, kExecute };
    bool Finish(const ddebus::Outcome& outcome, Transaction transaction);
    bool Refuse(unsigned code, const std::string& detail);

    ddebus::Conversation m_conversation;
    std::string m_data;
    unsigned m_error = 0;
    std::string m_detail;
};

// The macro conversations, ids 0 to 2, for the whole process.
inline constexpr int kDdeSlotCount = 3;
// The slot's conversation; nullptr for an id outside 0 to 2.
DDE* DdeSlot(int id);
// Ends every slot's conversation (a fresh start, for tests).
void CloseDdeSlots();
