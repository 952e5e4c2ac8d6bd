/*
 * Turns a folder of WAV files into mono samples that are looked up by file name without the
 * extension. Load lists and sorts the files, then passes each to ReadWav, which reads the whole
 * file into memory and walks its blocks until the first data block. A file that fails gives its
 * reason through `why`, which Load logs before going on to the next.
 */
#include "platform/audio/SoundBank.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/engine/Debug.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    // WAV numbers are little-endian; putting them together byte by byte works on any host and at
    // any alignment.
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

std::optional<Pcm> Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return std::nullopt;
}

}  // namespace

std::optional<Pcm> ReadWav(const fs::path& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(why, "cannot be opened");
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return Fail(why, "is not a WAV file");
    int channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        size_t size = U32(b, at + 4);
        size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap below
        // zero.
        if (size > b.size() - body) return Fail(why, "is cut short");
        if (id == "fmt ") {
            if (size < 16) return Fail(why, "has a short format block");
            if (U16(b, body) != 1) return Fail(why, "is not plain PCM");
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return Fail(why, "has its samples before their format");
            if (bits != 16 || channels < 1 || channels > 2)
                return Fail(why, "is not 16-bit mono or stereo");
            if (rate < 8000 || rate > 96000) return Fail(why, "has a rate outside 8 to 96 kHz");
            Pcm pcm;
            pcm.rate = rate;
            // Division drops an incomplete last frame: 10 bytes of stereo make 2 frames.
            size_t frames = size / (2 * static_cast<size_t>(channels));
            pcm.samples.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                // An int holds the sum of two 16-bit samples without overflow, and the average
                // fits 16 bits again.
                int sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<int16_t>(U16(b, body + (i * channels + c) * 2));
                pcm.samples[i] = static_cast<int16_t>(sum / channels);
            }
            if (pcm.samples.empty()) return Fail(why, "holds no samples");
            return pcm;
        }
        // A 5-byte block is followed by one pad byte, so the next header starts 6 bytes after
        // body.
        at = body + size + (size & 1);  // blocks are padded to even sizes
    }
    return Fail(why, "has no samples");
}

SoundBank SoundBank::Load(const fs::path& folder) {
    SoundBank bank;
    std::error_code ec;
    std::vector<fs::path> files;
    // A folder that cannot be opened sets ec and skips the loop; an error midway ends it, and the
    // files found so far still load.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".wav") files.push_back(it->path());
    if (ec) Debug::LogError("Cannot list the sounds in " + folder.string() + ": " + ec.message());
    // Directory order is unspecified; sorting keeps the order of loading and of error lines the
    // same between runs.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string why;
        if (auto pcm = ReadWav(file, &why))
            bank.effects_[file.stem().string()] = std::move(*pcm);
        else
            Debug::LogError("The sound " + file.string() + " " + why + "; it stays silent.");
    }
    return bank;
}

// The pointer leads into the map itself, so it holds only while the bank keeps that entry.
const Pcm* SoundBank::Find(const std::string& name) const {
    auto it = effects_.find(name);
    return it == effects_.end() ? nullptr : &it->second;
}

}  // namespace tw
