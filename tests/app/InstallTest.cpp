/*
 * Installs the built game into a temporary prefix and then looks at the files and runs the binary
 * through the shell. The fixture repeats the install for each test, so a test may copy the tree or
 * add to it without affecting the next. Runs start in an empty sibling folder with their own data
 * folder, which keeps assets from being found through the working directory. The tests then judge
 * the exit code and the captured output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// `cmake --install` into a temporary prefix, then the game run from an unrelated folder: the
// install rules and the asset lookup relative to the executable, as a player gets them.

namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string output;
};

// Runs the command inside cwd and returns its exit code with stdout and stderr together. Both go
// to out.txt in that folder, which the next call there overwrites. A shell that did not exit
// normally gives -1, which no expected code matches. Paths are wrapped in single quotes, so they
// may contain spaces but not a single quote.
Result Shell(const fs::path& cwd, const std::string& command) {
    fs::path out = cwd / "out.txt";
    std::string line = "cd '" + cwd.string() + "' && " + command + " > out.txt 2>&1";
    int status = std::system(line.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// The size a PNG's header declares.
std::pair<int, int> PngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // PNG stores integers with the high byte first: the bytes 0, 0, 2, 0 give 2 << 8 = 512.
    auto be = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    // A missing file or one shorter than 24 bytes fails the read and gives 0 by 0, which matches
    // none of the icon sizes.
    if (!in || std::string(reinterpret_cast<char*>(h) + 12, 4) != "IHDR") return {0, 0};
    return {be(16), be(20)};
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tw-install-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "elsewhere");
        prefix = root / "prefix";
        Result r = Shell(root, std::string("'") + TW_CMAKE + "' --install '" + TW_BUILD_DIR +
                                   "' --prefix '" + prefix.string() + "'");
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // half-installed prefix.
        ASSERT_EQ(r.code, 0) << r.output;
    }
    void TearDown() override { fs::remove_all(root); }

    // A short headless run from a folder that has nothing to do with the game.
    Result Play(const fs::path& binary, const std::string& args = "") {
        // Counts up across calls, so no run sees the saved data or log of an earlier one.
        static int run = 0;
        fs::path data = root / ("data" + std::to_string(++run));
        return Shell(root / "elsewhere", "'" + binary.string() +
                                             "' --headless --verbose --frames 30 " +
                                             "--data-dir '" + data.string() + "' " + args);
    }

    fs::path root, prefix;
};

TEST_F(InstallTest, PutsEveryFileWhereTheDesktopLooksForIt) {
    for (const char* file :
         {"bin/tumblewick", "share/tumblewick/scenes/Main.json", "share/tumblewick/settings",
          "share/applications/tumblewick.desktop", "share/man/man6/tumblewick.6.gz",
          "share/icons/hicolor/scalable/apps/tumblewick.svg", "share/doc/tumblewick/copyright"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        // The size comes from the image itself, so an icon installed in the wrong size's folder
        // fails.
        EXPECT_EQ(PngSize(prefix / "share/icons/hicolor" / dir / "apps/tumblewick.png"),
                  std::make_pair(size, size))
            << dir;
    }
}

TEST_F(InstallTest, FindsItsAssetsFromTheBuildFolderThePrefixOrTheCommandLine) {
    fs::path own = root / "own-assets";
    fs::copy(prefix / "share/tumblewick", own, fs::copy_options::recursive);
    fs::path moved = root / "moved";
    fs::copy(prefix, moved, fs::copy_options::recursive);

    struct Case {
        const char* name;
        fs::path binary;
        std::string args;
        fs::path assets;
    };
    const Case cases[] = {
        {"build folder", TW_GAME_BINARY, "", fs::weakly_canonical(TW_ASSETS_DIR)},
        {"installed prefix", prefix / "bin/tumblewick", "", prefix / "share/tumblewick"},
        {"prefix moved elsewhere", moved / "bin/tumblewick", "", moved / "share/tumblewick"},
        {"--assets over the prefix", prefix / "bin/tumblewick", "--assets '" + own.string() + "'",
         own},
    };
    for (const Case& c : cases) {
        Result r = Play(c.binary, c.args);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.output;
        // The comma ends the path in the log line, so a longer path that merely starts with the
        // expected one does not match.
        EXPECT_NE(r.output.find("assets " + c.assets.string() + ","), std::string::npos)
            << c.name << "\n"
            << r.output;
    }
}

TEST_F(InstallTest, AMissingOrBrokenAssetFolderIsOneClearErrorAndExitCodeOne) {
    fs::path broken = root / "broken";
    fs::copy(prefix / "share/tumblewick", broken, fs::copy_options::recursive);
    // Replaces a valid scene with cut-off JSON. The temporary stream closes at the end of the
    // statement, so the text is on disk before the game starts.
    std::ofstream(broken / "scenes/Loading.json") << "{ not json";

    struct Case {
        const char* name;
        fs::path assets;
        const char* error;
    };
    // The first folder does not exist, while the second exists without scenes; both must give the
    // same message. The third has its scenes folder, so the run gets as far as parsing.
    const Case cases[] = {
        {"missing", root / "nowhere", "No game assets in"},
        {"no scenes folder", root / "elsewhere", "No game assets in"},
        {"broken scene", broken, "malformed JSON"},
    };
    for (const Case& c : cases) {
        Result r = Play(prefix / "bin/tumblewick", "--assets '" + c.assets.string() + "'");
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.error), std::string::npos) << c.name << "\n" << r.output;
    }
}

}  // namespace
