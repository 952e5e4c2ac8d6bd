// libFuzzer target: the remote settings document parser and the readings of its values.
// Built with the others (-DTW_FUZZ=ON) and run for a minute by .ci/run:
//   build-fuzz/remote_document_fuzz -max_total_time=60 -dict=fuzz/remote_document.dict CORPUS
// Besides the sanitizers it checks what the game relies on: a refused document says why, an
// accepted one survives being written out and read again, and every reading round-trips.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/remoteconfig/RemoteDocument.h"

namespace {

using namespace tw::remote;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckReadings(std::string_view text) {
    if (std::optional<double> d = ReadDouble(text)) {
        Require(std::isfinite(*d));
        std::optional<double> back = ReadDouble(FormatDouble(*d));
        Require(back && *back == *d);
    }
    if (std::optional<int64_t> n = ReadInteger(text)) {
        Require(ReadInteger(std::to_string(*n)) == n);
        Require(ReadDouble(text).has_value());  // every integer text is a number too
    }
    if (ReadBoolean(text)) Require(text.size() == 4 || text.size() == 5);
    std::string key = PrintableKey(text);
    Require(key.size() <= 43);
    for (char c : key) Require(c >= 0x20 && c < 0x7f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckReadings(input);

    Document doc = ParseDocument(input);
    if (!doc.values) {
        Require(!doc.error.empty());
        return 0;
    }
    Require(doc.error.empty());
    Require(size <= kMaxDocumentBytes);
    nlohmann::json again = nlohmann::json::object();
    for (const auto& [key, text] : *doc.values) {
        CheckReadings(text);
        again[key] = text;
    }
    // The values as a document of texts read back to the same values.
    std::string written = again.dump();
    if (written.size() <= kMaxDocumentBytes) {
        Document reread = ParseDocument(written);
        Require(reread.values && *reread.values == *doc.values);
    }
    return 0;
}
