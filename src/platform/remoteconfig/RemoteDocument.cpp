#include "platform/remoteconfig/RemoteDocument.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>

namespace tw::remote {

namespace {

using nlohmann::json;

// Reads the document as a stream of events, so that a nested value stops the parse at once
// instead of being built first, and so that errors never quote the body.
class DocumentReader final : public nlohmann::json_sax<json> {
public:
    // May hold part of a document after a refusal; ParseDocument takes it only on success.
    Values values;
    std::string error;

    bool null() override { return Scalar(nullptr, "null"); }
    bool boolean(bool v) override { return Scalar(v ? "true" : "false", nullptr); }
    bool number_integer(number_integer_t v) override {
        return Scalar(std::to_string(v).c_str(), nullptr);
    }
    // Accepts values above the signed 64-bit maximum; their text is kept, but ReadInteger then
    // gives nullopt.
    bool number_unsigned(number_unsigned_t v) override {
        return Scalar(std::to_string(v).c_str(), nullptr);
    }
    bool number_float(number_float_t v, const string_t&) override {
        // A literal beyond the double range arrives as infinity.
        if (!std::isfinite(v)) return Refuse(KeyPart() + "a number out of range");
        // The text comes from the double, not the literal: 1.50 is stored as "1.5".
        return Scalar(FormatDouble(v).c_str(), nullptr);
    }
    bool string(string_t& v) override {
        // Outside the object Scalar refuses the text; inside it, the text is moved in directly. A
        // repeated key keeps its last value.
        if (depth_ != 1) return Scalar(nullptr, "text");
        values[key_] = std::move(v);
        return true;
    }
    bool binary(binary_t&) override { return Scalar(nullptr, "binary"); }
    bool start_object(std::size_t) override {
        // The depth is only ever 0 or 1, since a second object is refused here and arrays always
        // are.
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return Refuse(KeyPart() + "an object where a value belongs");
    }
    bool key(string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override {
        depth_ = 0;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) return Refuse("not a JSON object");
        return Refuse(KeyPart() + "an array where a value belongs");
    }
    bool end_array() override { return true; }
    // The library's own message is dropped because it can quote the body; only the byte position
    // is kept.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        if (error.empty())
            error =
                "not JSON, or cut short (syntax error at byte " + std::to_string(position) + ")";
        return false;
    }

private:
    // A value: `text` when it is usable, else `what` names the JSON type that is not.
    bool Scalar(const char* text, const char* what) {
        // Tested before the type, because a bare top-level value such as 5 has no key to name.
        if (depth_ == 0) return Refuse("not a JSON object");
        if (!text) return Refuse(KeyPart() + std::string(what) + " where a value belongs");
        values[key_] = text;
        return true;
    }
    bool Refuse(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    std::string KeyPart() const { return "\"" + PrintableKey(key_) + "\": "; }

    int depth_ = 0;
    std::string key_;
};

}  // namespace

Document ParseDocument(std::string_view body) {
    Document out;
    // A body of exactly 65536 bytes still passes.
    if (body.size() > kMaxDocumentBytes) {
        out.error = "larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
        return out;
    }
    DocumentReader reader;
    bool ok = false;
    try {
        ok = json::sax_parse(body.begin(), body.end(), &reader);
    } catch (const std::exception&) {
        // sax_parse reports through the reader; this is only a guard against the unexpected.
        ok = false;
    }
    if (!ok) {
        out.error = reader.error.empty() ? "not a usable JSON object" : reader.error;
        return out;
    }
    // An empty object gives an engaged, empty map, which differs from the nullopt of a refusal.
    out.values = std::move(reader.values);
    return out;
}

// Folds ASCII letters by hand, so no locale takes part; the words compared with must be lower
// case. "TRUE" matches, while "1" and "true " do not.
std::optional<bool> ReadBoolean(std::string_view text) {
    auto same = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        return true;
    };
    if (same("true")) return true;
    if (same("false")) return false;
    return std::nullopt;
}

std::optional<int64_t> ReadInteger(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

#ifdef __cpp_lib_to_chars
std::optional<double> ReadDouble(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars reads the C form whatever the locale, which is the point.
    auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || stop != end || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string FormatDouble(double value) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return "0";
    return std::string(text, end);
}
#else
// The browser build's C++ library reads and writes no floating-point chars yet; the page's
// locale is always "C", so strtod and printf give the same forms. Only the text a number
// takes is checked here, as from_chars would: digits, one point, an exponent.
std::optional<double> ReadDouble(std::string_view text) {
    if (text.empty() || text.size() > 400) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' &&
            c != 'e' && c != 'E')
            return std::nullopt;
    if (text[0] == '+') return std::nullopt;
    std::string copy(text);
    char* stop = nullptr;
    double value = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The shortest text that reads back as the same double, as to_chars writes it.
std::string FormatDouble(double value) {
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}
#endif

std::string PrintableKey(std::string_view key) {
    constexpr size_t kLongest = 40;
    std::string out;
    for (char c : key.substr(0, kLongest)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (key.size() > kLongest) out += "...";
    return out;
}

}  // namespace tw::remote
