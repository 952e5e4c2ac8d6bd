#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The remote settings document and the readings of its values. Pure functions of their
// input (no log, no clock, no locale), so the fuzz target and the tests reach them directly.
namespace tw::remote {

// Key -> value text, as the service keeps every layer (defaults, fetched, activated).
using Values = std::map<std::string, std::string, std::less<>>;

// A larger answer is refused before it is parsed.
inline constexpr size_t kMaxDocumentBytes = 64 * 1024;

struct Document {
    std::optional<Values> values;  // nullopt when the document is refused
    std::string error;             // why, without any text of the document itself
};

// A JSON object of key -> text, number or boolean. Numbers and booleans become their text:
// integers in decimal, other numbers in the shortest text that reads back to the same
// double, booleans as "true"/"false". Anything else refuses the whole document: not JSON,
// truncated, not an object, an array, object or null as a value, a number too large for a
// double, more than kMaxDocumentBytes.
Document ParseDocument(std::string_view body);

// The readings. Each needs the whole text: no surrounding space, no sign '+', no "0x".
// "true" and "false" in any letter case, nothing else.
std::optional<bool> ReadBoolean(std::string_view text);
// A decimal 64-bit integer.
std::optional<int64_t> ReadInteger(std::string_view text);
// A finite decimal number with a '.' whatever the machine's locale ("1,5" is not one).
std::optional<double> ReadDouble(std::string_view text);

// The shortest text that ReadDouble turns back into exactly `value` (finite values).
std::string FormatDouble(double value);

// A short, printable form of a key for log lines: never the whole of a hostile text.
std::string PrintableKey(std::string_view key);

}  // namespace tw::remote
