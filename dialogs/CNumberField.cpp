#include "dialogs/CNumberField.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

int CNumberField::Parse(const QString& text, double& value) {
    const std::string bytes = text.trimmed().toStdString();
    const char* first = bytes.data();
    const char* last = bytes.data() + bytes.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+')) {
            return kNotANumber;
        }
    }
    if (first == last) {
        return kNotANumber;
    }
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (end != last) {
        return kNotANumber;
    }
    if (error == std::errc::result_out_of_range) {
        return kOutOfRange;
    }
    if (error != std::errc()) {
        return kNotANumber;
    }
    value = parsed;
    return kNumber;
}

QString CNumberField::Format(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

QString CNumberField::Fixed(double value, int decimals) {
    // Wide enough for the largest double written out in full.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return QStringLiteral("#");
    }
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

QString CNumberField::LongestFormat() {
    return QStringLiteral("-8.88888888888888e-308");
}

QString CNumberField::LongestFixed(int integerDigits, int decimals) {
    QString text = QStringLiteral("-") + QString(std::max(integerDigits, 1), u'8');
    if (decimals > 0) {
        text += u'.' + QString(decimals, u'8');
    }
    return text;
}
