#pragma once
// Environment references in macro text, in the %NAME% form.
#include <string>
#include <string_view>

// Each %NAME% becomes the environment's value of NAME; a name the
// environment lacks (or an empty one, "%%") stays as written, and its
// closing sign may open the next reference. One pass: values are never
// scanned again.
std::string ExpandEnvironmentReferences(std::string_view text);
