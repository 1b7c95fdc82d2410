#pragma once

#include "units/CMeasure.h"

#include <QString>

// How our dialogs exchange a double with an edit field: "%.15g"-like text with a point, and a
// parse that takes a whole number or nothing, whatever the user's locale. User-interface thread.
class CNumberField {
public:
    static constexpr int kNumber = 0;
    static constexpr int kNotANumber = -1;
    // A number too large or too small in magnitude for a double ("1e400", "1e-400").
    static constexpr int kOutOfRange = -2;

    // What a dialog says when a number field does not hold a number, or one that is not finite
    // where it counts (in SI, for a measure).
    static constexpr const char* kNotANumberMessage = "Introduzca un número.";
    // What a field of a scale or a time step says of zero, a negative number or one too close to
    // zero to be told from it.
    static constexpr const char* kNotPositiveMessage = "Introduzca un número mayor que cero.";

    // Parses text, surrounding blanks and one leading '+' allowed; "inf" and "nan" parse as
    // numbers, so callers that need a finite value test it. kNumber (value set), kNotANumber
    // or kOutOfRange (value untouched).
    [[nodiscard]] static int Parse(const QString& text, double& value);
    // The one check of every field that sets a scale or a time step: text read as a value in
    // measure's current unit, under CMeasure::CheckScale. Null when taken (then value holds
    // it), else the message to show; value untouched then.
    static const char* CheckMeasure(const QString& text, const CMeasure& measure, double& value);
    // At most 15 significant digits, so 0.005 reads "0.005" and not its binary neighbour.
    static QString Format(double value);
    // Exactly what "%.*f" prints in the C locale (ties to even, "-0.00" for a tiny negative).
    static QString Fixed(double value, int decimals);

    // The longest texts these give, for fields that must show any of them whole: Format's is a
    // sign, 15 significant digits and a three-digit exponent; Fixed's, for a value below
    // 10^integerDigits in magnitude, a sign and every digit.
    static QString LongestFormat();
    static QString LongestFixed(int integerDigits, int decimals);
};
