#include "common/version_info.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"

// A program image: "MZ" header -> PE header -> optional header with its data
// directories (entry 2: resources) -> section table (to turn an address in
// memory into a file offset) -> resource tree type 16 (version) -> first name
// -> first language -> data: VS_VERSIONINFO, whose fixed part starts with the
// signature 0xFEEF04BD after the 16-bit key "VS_VERSION_INFO", then the
// struct version, then the file version as two 32-bit halves.
namespace {

constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::size_t kMaxSections = 96;

class Image {
  public:
    explicit Image(std::string_view bytes) : m_bytes(bytes) {}

    std::optional<std::uint32_t> U32(std::size_t offset) const {
        return Read<std::uint32_t>(offset);
    }
    std::optional<std::uint16_t> U16(std::size_t offset) const {
        return Read<std::uint16_t>(offset);
    }
    std::size_t Size() const { return m_bytes.size(); }

  private:
    template <typename T>
    std::optional<T> Read(std::size_t offset) const {
        if (offset > m_bytes.size() || m_bytes.size() - offset < sizeof(T)) return std::nullopt;
        T value = 0;
        for (std::size_t i = sizeof(T); i-- > 0;)
            value = static_cast<T>((value << 8) | static_cast<unsigned char>(m_bytes[offset + i]));
        return value;
    }

    std::string_view m_bytes;
};

struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawOffset;
    std::uint32_t rawSize;
};

class PeReader {
  public:
    explicit PeReader(std::string_view bytes) : m_image(bytes) {}

    std::optional<std::string> Version() {
        if (!ReadHeaders()) return std::nullopt;
        const auto type = FirstEntry(m_resourceOffset, kVersionResourceType);
        if (!type) return std::nullopt;
        const auto name = FirstEntry(*type, std::nullopt);
        if (!name) return std::nullopt;
        const auto language = FirstEntry(*name, std::nullopt);
        if (!language) return std::nullopt;
        const auto dataRva = m_image.U32(*language);
        if (!dataRva) return std::nullopt;
        const auto dataOffset = ToOffset(*dataRva);
        if (!dataOffset) return std::nullopt;
        return FixedFileVersion(*dataOffset);
    }

  private:
    bool ReadHeaders() {
        if (m_image.U16(0) != 0x5A4D) return false;  // "MZ"
        const auto peOffset = m_image.U32(0x3C);
        if (!peOffset || m_image.U32(*peOffset) != 0x00004550) return false;  // "PE\0\0"
        const std::size_t fileHeader = *peOffset + 4;
        const auto sectionCount = m_image.U16(fileHeader + 2);
        const auto optionalSize = m_image.U16(fileHeader + 16);
        const std::size_t optional = fileHeader + 20;
        const auto magic = m_image.U16(optional);
        if (!sectionCount || !optionalSize || !magic || *sectionCount > kMaxSections) return false;
        const std::size_t directories = optional + (*magic == 0x20B ? 112 : 96);
        const auto resourceRva = m_image.U32(directories + 2 * 8);
        if (!resourceRva || *resourceRva == 0) return false;
        const std::size_t sectionTable = optional + *optionalSize;
        for (std::size_t i = 0; i < *sectionCount; ++i) {
            const std::size_t at = sectionTable + i * 40;
            const auto vsize = m_image.U32(at + 8), vaddr = m_image.U32(at + 12),
                       rsize = m_image.U32(at + 16), roff = m_image.U32(at + 20);
            if (!vsize || !vaddr || !rsize || !roff) return false;
            m_sections.push_back({*vaddr, *vsize, *roff, *rsize});
        }
        const auto offset = ToOffset(*resourceRva);
        if (!offset) return false;
        m_resourceOffset = *offset;
        return true;
    }

    std::optional<std::size_t> ToOffset(std::uint32_t rva) const {
        for (const auto& s : m_sections) {
            const std::uint32_t span = s.virtualSize != 0 ? s.virtualSize : s.rawSize;
            if (rva >= s.virtualAddress && rva - s.virtualAddress < span &&
                rva - s.virtualAddress < s.rawSize) {
                const std::size_t offset = std::size_t{s.rawOffset} + (rva - s.virtualAddress);
                if (offset < m_image.Size()) return offset;
            }
        }
        return std::nullopt;
    }

    // The entry of a resource directory with the given id (or its first
    // entry), as the file offset of what it points to: a subdirectory for
    // the upper levels, a data entry for the last.
    std::optional<std::size_t> FirstEntry(std::size_t directory,
                                          std::optional<std::uint32_t> id) const {
        const auto named = m_image.U16(directory + 12), ids = m_image.U16(directory + 14);
        if (!named || !ids) return std::nullopt;
        const std::size_t count = std::size_t{*named} + *ids;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t entry = directory + 16 + i * 8;
            const auto entryId = m_image.U32(entry), target = m_image.U32(entry + 4);
            if (!entryId || !target) return std::nullopt;
            if (id && *entryId != *id) continue;
            const std::size_t offset = m_resourceOffset + (*target & 0x7FFFFFFF);
            if (offset <= directory) return std::nullopt;  // the tree only points forward: no loops
            return offset;
        }
        return std::nullopt;
    }

    std::optional<std::string> FixedFileVersion(std::size_t info) const {
        // Header (6 bytes), the key "VS_VERSION_INFO" in 16-bit characters with
        // its zero (32 bytes), padding to a 4-byte boundary.
        const std::size_t fixed = (info + 6 + 32 + 3) & ~std::size_t{3};
        if (m_image.U32(fixed) != kFixedInfoSignature) return std::nullopt;
        const auto ms = m_image.U32(fixed + 8), ls = m_image.U32(fixed + 12);
        if (!ms || !ls) return std::nullopt;
        return std::to_string(*ms >> 16) + "." + std::to_string(*ms & 0xFFFF) + "." +
               std::to_string(*ls >> 16) + "." + std::to_string(*ls & 0xFFFF);
    }

    Image m_image;
    std::vector<Section> m_sections;
    std::size_t m_resourceOffset = 0;
};

}  // namespace

std::string VersionFromImage(std::string_view image) {
    return PeReader(image).Version().value_or("Unknown");
}

std::string GetVersionInfo4(const char* path) {
    constexpr off_t kLargestProgram = 512 * 1024 * 1024;  // past this it is no program file
    struct stat st {};
    if (path == nullptr || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kLargestProgram)
        return "Unknown";
    std::string bytes;
    if (platform::ReadWholeFile(path, bytes) != 0) return "Unknown";
    return VersionFromImage(bytes);
}
