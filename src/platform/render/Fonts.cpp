#include "platform/render/Fonts.h"

#include <filesystem>

// The page has no fontconfig: its data holds the font at Debian's path, where the fallback
// below looks.
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include "platform/engine/Debug.h"

namespace tw {

namespace {

#ifndef __EMSCRIPTEN__
// The file fontconfig picks for a pattern, only when it really is the family asked for:
// fontconfig always answers with *some* font.
std::string Match(const char* pattern, const char* family) {
    std::string file;
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return file;
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
        FcChar8* f = nullptr;
        FcChar8* fam = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch &&
            FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(fam)) == family)
            file = reinterpret_cast<char*>(f);
        FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
    return file;
}
#endif

}  // namespace

std::optional<FontFiles> FindGameFonts() {
    FontFiles files;
#ifndef __EMSCRIPTEN__
    if (FcInit()) {
        files.regular = Match("DejaVu Sans:style=Book", "DejaVu Sans");
        files.bold = Match("DejaVu Sans:style=Bold", "DejaVu Sans");
        FcFini();
    }
#endif
    // Where Debian puts them, should fontconfig itself be unusable.
    const char* dir = "/usr/share/fonts/truetype/dejavu/";
    std::error_code ec;
    if (files.regular.empty() && std::filesystem::exists(std::string(dir) + "DejaVuSans.ttf", ec))
        files.regular = std::string(dir) + "DejaVuSans.ttf";
    if (files.bold.empty() && std::filesystem::exists(std::string(dir) + "DejaVuSans-Bold.ttf", ec))
        files.bold = std::string(dir) + "DejaVuSans-Bold.ttf";
    if (files.regular.empty() || files.bold.empty()) {
        Debug::LogError(
            "The font DejaVu Sans is missing. Install it with: sudo apt-get install "
            "fonts-dejavu-core");
        return std::nullopt;
    }
    return files;
}

}  // namespace tw
