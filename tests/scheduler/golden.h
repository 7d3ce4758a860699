#pragma once
// Hex dumps and golden files of the scheduler tests. A golden file is
// compared byte for byte; VESK_UPDATE_GOLDEN=1 rewrites it instead.
#include <string>

namespace testsupport {

std::string Hex(const std::string& bytes);
// Path of a file in tests/scheduler/golden/.
std::string GoldenPath(const std::string& name);
// Empty when `actual` equals the golden file, else a description.
std::string CompareWithGolden(const std::string& name, const std::string& actual);

}  // namespace testsupport
