#pragma once

#include <string>
#include <string_view>

// Numbers as text with a point as the decimal separator, whatever the process locale: the
// runner's output is read by scripts, and a comma locale must not change a single byte of it.
// Stateless; any thread.
class CNumberText {
public:
    // 17 significant digits, trailing zeros dropped (the "%.17g" form): reads back to the same double.
    static std::string Exact(double value);
    // A figure for people (rates): six significant digits.
    static std::string Brief(double value);

    // The whole text must be the number: no sign other than a leading '-', no spaces, no junk.
    // 0, or -1 (out unchanged) when the text is not such a number.
    static int ParseInteger(std::string_view text, long long& out);
    static int ParseUnsigned(std::string_view text, unsigned long long& out);
    // Finite numbers only: "nan", "inf" and overflowing texts are refused.
    static int ParseDouble(std::string_view text, double& out);
};
