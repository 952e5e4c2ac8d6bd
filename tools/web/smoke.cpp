// Links every library of the web build and calls each once, in what node can run: no window
// and no sound device, so SDL stays without video and audio.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <png.h>
#include <sqlite3.h>
#include <zlib.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

int passed = 0;
int failed = 0;

// The returned string carries both verdict and detail: a leading "FAIL " marks failure, and its
// five characters are cut before printing. A body returning "FAIL open" is therefore printed as
// "FAIL <name>: open". Searching backwards from position 0 tests the start alone, so "FAIL " later
// in a detail does no harm.
void Check(const char* name, const std::function<std::string()>& body) {
    std::string detail = body();
    bool ok = detail.rfind("FAIL ", 0) != 0;
    if (!ok) detail.erase(0, 5);
    std::printf("%s %s: %s\n", ok ? "ok" : "FAIL", name, detail.c_str());
    (ok ? passed : failed)++;
}

std::string Fail(const std::string& why) {
    return "FAIL " + why;
}

// Leaves SDL initialised on success; main shuts it down after the last check. The pushed event has
// to be the first one polled, or the check fails.
std::string Sdl() {
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return Fail(SDL_GetError());
    SDL_version v;
    SDL_GetVersion(&v);
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    SDL_Event got{};
    if (SDL_PollEvent(&got) != 1 || got.type != SDL_USEREVENT) return Fail("no event back");
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) +
           ", an event went round the queue";
}

// Renders text with the embedded font, which takes freetype through its whole path.
std::string Ttf(const char* fontPath) {
    if (TTF_Init() != 0) return Fail(TTF_GetError());
    TTF_Font* font = TTF_OpenFont(fontPath, 24);
    if (font == nullptr) return Fail(TTF_GetError());
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Tumblewick", SDL_Color{255, 255, 255, 255});
    if (text == nullptr) return Fail(TTF_GetError());
    // The family name belongs to the font, so it is copied into the string before TTF_CloseFont.
    std::string detail = "\"Tumblewick\" in " + std::string(TTF_FontFaceFamilyName(font)) + " is " +
                         std::to_string(text->w) + "x" + std::to_string(text->h);
    bool inked = false;
    for (int y = 0; y < text->h && !inked; ++y) {
        // Blended surfaces hold 32-bit pixels with alpha in the top byte. Pitch counts bytes and
        // may include padding, so the row offset comes from it and not from the width: with a
        // pitch of 256, row 2 starts at pixel 2*256/4 = 128.
        auto* row = static_cast<const Uint32*>(text->pixels) + y * text->pitch / 4;
        for (int x = 0; x < text->w && !inked; ++x) inked = (row[x] >> 24) != 0;
    }
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    TTF_Quit();
    return inked ? detail : Fail(detail + " with no pixel drawn");
}

// Only WAV is built in: asking for any other codec must give nothing.
std::string Mixer() {
    const SDL_version* v = Mix_Linked_Version();
    int others =
        MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_MID | MIX_INIT_OPUS;
    // Mix_Init returns the bits of the codecs it could start, so 0 means that none of the
    // requested ones is available. It needs no open audio device.
    int got = Mix_Init(others);
    Mix_Quit();
    std::string detail =
        std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->patch);
    return got == 0 ? detail + ", no codec but WAV" : Fail(detail + " has other codecs");
}

// Drops a unit box on static ground. The ground is centred at y=0 with half-height 1, so its top
// is y=1. The box starts with its centre at 4 and falls 2.5 units, which takes about 0.7 s or 43
// steps. A small step count such as 10 leaves it in the air near 3.85 and fails the check. The
// world owns both bodies and frees them when it goes out of scope.
std::string Box2d(int steps) {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape groundBox;
    groundBox.SetAsBox(50.0f, 1.0f);
    ground->CreateFixture(&groundBox, 0.0f);

    b2BodyDef boxDef;
    boxDef.type = b2_dynamicBody;
    boxDef.position.Set(0.0f, 4.0f);
    b2Body* box = world.CreateBody(&boxDef);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    box->CreateFixture(&shape, 1.0f);

    for (int i = 0; i < steps; ++i) world.Step(1.0f / 60.0f, 8, 3);
    float y = box->GetPosition().y;
    char detail[64];
    std::snprintf(detail, sizeof detail, "box at y=%.3f after %d steps", y, steps);
    // Resting on the ground's top (y=1) puts its centre near 1.5.
    return (y > 1.4f && y < 1.6f) ? detail : Fail(detail);
}

std::string Sqlite() {
    sqlite3* db = nullptr;
    // An in-memory database lives only as long as its connection, so the insert and the read share
    // db.
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return Fail("open");
    char* error = nullptr;
    int rc = sqlite3_exec(db,
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
                          "INSERT INTO prefs VALUES('coins', 42);",
                          nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is copied first because sqlite3_free releases its buffer.
        std::string why = error;
        sqlite3_free(error);
        sqlite3_close(db);
        return Fail(why);
    }
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key='coins'", -1, &stmt, nullptr);
    // Without a row the value becomes -1, which cannot pass for the stored 42.
    int value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    // The statement is finalized first, since sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::string detail = std::string(sqlite3_libversion()) +
                         ", threadsafe=" + std::to_string(sqlite3_threadsafe()) + ", read back " +
                         std::to_string(value);
    return value == 42 ? detail : Fail(detail);
}

std::string Png() {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<unsigned char> out;
    // libpng reports errors by jumping back here, so this must be set before the write calls
    // below. The second return is nonzero and frees both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Fail("libpng error");
    }
    // Output is appended to out, which reaches the callback as libpng's io pointer and must
    // outlive the writing.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* sink = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row is two RGBA pixels of four bytes each, red then green. It is written twice to fill
    // the height of 2 declared in the header.
    unsigned char row[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    png_write_row(png, row);
    png_write_row(png, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::string detail = std::string(png_get_libpng_ver(nullptr)) + ", 2x2 in " +
                         std::to_string(out.size()) + " bytes";
    // The size test comes first so that the signature comparison never reads past the end of out.
    return (out.size() > 8 && png_sig_cmp(out.data(), 0, 8) == 0) ? detail : Fail(detail);
}

std::string Zlib() {
    std::string text(1000, 'w');
    // packedSize goes into compress as the buffer's capacity and comes out as the number of bytes
    // written. That second value is what uncompress must be given; backSize works the same way.
    uLongf packedSize = compressBound(text.size());
    std::vector<Bytef> packed(packedSize);
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size());
    std::string back(text.size(), '\0');
    uLongf backSize = back.size();
    int rc =
        uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize);
    std::string detail = std::string(zlibVersion()) + ", " + std::to_string(text.size()) +
                         " bytes to " + std::to_string(packedSize) + " and back";
    return (rc == Z_OK && back == text) ? detail : Fail(detail);
}

std::string Json() {
    auto doc = nlohmann::json::parse(R"({"level": 3, "tiles": [1, 2, 3]})");
    std::string dumped = doc.dump();
    return doc["tiles"].size() == 3 ? dumped : Fail(dumped);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"web dependencies smoke test"};
    // At 1/60 s a step, 120 steps simulate two seconds, enough for the box in Box2d to land and
    // settle.
    int steps = 120;
    std::string font = "/font.ttf";
    app.add_option("--steps", steps, "physics steps");
    app.add_option("--font", font, "a TrueType font in the virtual file system");
    // Returns from main on a bad option or --help, so none of the checks run then.
    CLI11_PARSE(app, argc, argv);
    Check("cli11", [&] { return "--steps " + std::to_string(steps); });

    Check("sdl2", Sdl);
    Check("sdl2_ttf", [&] { return Ttf(font.c_str()); });
    Check("sdl2_mixer", Mixer);
    Check("box2d", [&] { return Box2d(steps); });
    Check("sqlite3", Sqlite);
    Check("libpng", Png);
    Check("zlib", Zlib);
    Check("nlohmann_json", Json);
    // Comes after every check because Sdl leaves its subsystems running.
    SDL_Quit();

    std::printf("smoke: %d passed, %d failed\n", passed, failed);
    // The exit status lets a calling script detect any failed check.
    return failed == 0 ? 0 : 1;
}
