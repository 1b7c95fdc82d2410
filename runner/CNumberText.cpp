#include "runner/CNumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::string Format(double value, int digits) {
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

// from_chars also reads "nan", "inf" and "infinity"; an option value is a plain decimal number.
bool LooksNumeric(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The whole of text must be an integer of T's range; 0 and out set, or -1 and out untouched.
template <typename T> int ParseWhole(std::string_view text, T& out) {
    T value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        return -1;
    }
    out = value;
    return 0;
}

} // namespace

std::string CNumberText::Exact(double value) {
    return Format(value, 17);
}

std::string CNumberText::Brief(double value) {
    return Format(value, 6);
}

int CNumberText::ParseInteger(std::string_view text, long long& out) {
    return ParseWhole(text, out);
}

int CNumberText::ParseUnsigned(std::string_view text, unsigned long long& out) {
    return ParseWhole(text, out);
}

int CNumberText::ParseDouble(std::string_view text, double& out) {
    if (!LooksNumeric(text) || text.front() == '+') {
        return -1;
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return -1;
    }
    out = value;
    return 0;
}
