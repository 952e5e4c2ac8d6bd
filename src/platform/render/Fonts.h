#pragma once

#include <optional>
#include <string>

namespace tw {

struct FontFiles {
    std::string regular;
    std::string bold;
};

// DejaVu Sans and DejaVu Sans Bold, found through fontconfig. Nullopt (after one error line
// that says what to install) when either is missing.
std::optional<FontFiles> FindGameFonts();

}  // namespace tw
