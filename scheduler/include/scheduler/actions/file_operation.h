#pragma once
// CFileOperation: moves, copies, deletes or renames lists of files, as the
// shell's file operation does, with the flags that mean something without
// a person at the screen: one destination per source (multiple
// destinations), rename on collision, no confirmation (replace what is
// there), no recursion (directories refused), files only (wildcards skip
// directories). Without a collision flag an existing target is an error:
// nobody can confirm its replacement. Flags that ask for a person or for
// what this system has not (undo, mapping handles) fail the operation.
#include <vector>

#include "scheduler/actions/base_action.h"

class CFileOperation : public CBaseAction {
    VESK_DECLARE_SERIAL(CFileOperation)
  public:
    enum Operation : int { kMove = 1, kCopy = 2, kDelete = 3, kRename = 4 };
    // The shell's file-operation flags.
    static constexpr std::uint16_t kMultiDestFiles = 0x0001;
    static constexpr std::uint16_t kConfirmMouse = 0x0002;
    static constexpr std::uint16_t kSilent = 0x0004;
    static constexpr std::uint16_t kRenameOnCollision = 0x0008;
    static constexpr std::uint16_t kNoConfirmation = 0x0010;
    static constexpr std::uint16_t kWantMappingHandle = 0x0020;
    static constexpr std::uint16_t kAllowUndo = 0x0040;
    static constexpr std::uint16_t kFilesOnly = 0x0080;
    static constexpr std::uint16_t kSimpleProgress = 0x0100;
    static constexpr std::uint16_t kNoConfirmMkdir = 0x0200;
    static constexpr std::uint16_t kNoErrorUi = 0x0400;
    static constexpr std::uint16_t kNoCopySecurityAttribs = 0x0800;
    static constexpr std::uint16_t kNoRecursion = 0x1000;
    // The flags honoured; the quiet ones change nothing where nothing is shown.
    static constexpr std::uint16_t kSupportedFlags =
        kMultiDestFiles | kSilent | kRenameOnCollision | kNoConfirmation | kFilesOnly |
        kSimpleProgress | kNoConfirmMkdir | kNoErrorUi | kNoCopySecurityAttribs | kNoRecursion;
    // Raw results beside the system error codes.
    static constexpr std::uint32_t kErrorAlreadyExists = 183;
    static constexpr std::uint32_t kErrorCancelled = 1223;

    std::string GetTypeAsString() const override { return "File Operation"; }
    std::string GetDescription() const override;
    std::unique_ptr<CBaseAction> Clone() const override {
        return std::make_unique<CFileOperation>(*this);
    }
    std::uint32_t GetLastResult() const override { return m_dwResult; }
    std::string GetLastResultAsString() const override;
    void Serialize(CArchive& ar) override;
    void Run() override;

    int GetOperation() const { return m_nOperation; }
    void SetOperation(int value) { m_nOperation = value; }
    std::uint16_t GetFileOpFlags() const { return m_wFileOpFlags; }
    void SetFileOpFlags(std::uint16_t flags) { m_wFileOpFlags = flags; }
    const std::vector<std::string>& GetSourceFiles() const { return m_aSourceFiles; }
    void SetSourceFiles(const std::vector<std::string>& files) { m_aSourceFiles = files; }
    const std::vector<std::string>& GetDestinationFiles() const { return m_aDestinationFiles; }
    void SetDestinationFiles(const std::vector<std::string>& files) { m_aDestinationFiles = files; }

  private:
    // The operation on the translated lists: 0 or an errno value; `why`
    // says what went wrong.
    int Carry(std::string& why) const;
    int CarryPairs(const std::vector<std::string>& sources,
                   const std::vector<std::string>& destinations, std::string& why) const;

    int m_nOperation = 0;
    std::uint16_t m_wFileOpFlags = 0;
    std::vector<std::string> m_aSourceFiles;
    std::vector<std::string> m_aDestinationFiles;
    std::uint32_t m_dwResult = kNotRun;
};
