/*
 * Splits a path into a drive, a directory and a file name with its extension. The drive is the
 * first two characters when the second is a colon. The directory runs up to and including the last
 * slash or backslash, and the extension runs from the last dot on. For example, "C:\a\b.txt" gives
 * "C:", "\a\", "b" and ".txt".
 */
#include "common/path_parts.h"

PathParts SplitPath(std::string_view rest) {
    PathParts parts;
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = std::string(rest.substr(0, 2));
        rest.remove_prefix(2);
    }
    const size_t separator = rest.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        parts.directory = std::string(rest.substr(0, separator + 1));
        rest.remove_prefix(separator + 1);
    }
    const size_t dot = rest.rfind('.');
    // substr with npos keeps the whole rest, so a name without a dot gets an empty extension, and
    // ".profile" gives an empty name.
    parts.fileName = std::string(rest.substr(0, dot));
    if (dot != std::string_view::npos) parts.extension = std::string(rest.substr(dot));
    return parts;
}
