#include "document/CScenarioFile.h"

#include "core/CNumberText.h"
#include "document/CAtomicFile.h"
#include "document/CFileError.h"
#include "document/CRegularFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include <unistd.h>

namespace {

// Longest line kept; a longer one is cut and cannot hold numbers (a name is cut much earlier).
constexpr std::size_t kMaxLineBytes = 64 * 1024;
// Past this length the exact fixed form of a number gives way to exponent notation.
constexpr std::size_t kMaxFixedChars = 32;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits a line into at most count white-space separated tokens; the rest of the line is ignored.
// false when the line holds fewer.
template <std::size_t N> bool SplitTokens(std::string_view line, std::array<std::string_view, N>& out) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < N; ++i) {
        while (pos < line.size() && IsSpace(line[pos])) {
            ++pos;
        }
        if (pos == line.size()) {
            return false;
        }
        std::size_t end = pos;
        while (end < line.size() && !IsSpace(line[end])) {
            ++end;
        }
        out[i] = line.substr(pos, end - pos);
        pos = end;
    }
    return true;
}

// A leading '+' is allowed as the C library allows it, once and before the digits.
bool DropPlus(std::string_view& token) {
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
        if (!token.empty() && (token.front() == '-' || token.front() == '+')) {
            return false;
        }
    }
    return true;
}

// The whole token must be a finite number.
bool ParseDouble(std::string_view token, double& out) {
    return DropPlus(token) && CNumberText::ParseDouble(token, out) == 0;
}

// The whole token must be an integer an int holds.
bool ParseInt(std::string_view token, int& out) {
    long long value = 0;
    if (!DropPlus(token) || CNumberText::ParseInteger(token, value) != 0 ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool ReadsBackAs(std::string_view text, double value) {
    double back = 0.0;
    return CNumberText::ParseDouble(text, back) == 0 && SameBits(back, value);
}

// Shortest text that reads back exactly: plain digits while short, exponent notation otherwise.
std::string ShortestExact(double value) {
    std::string fixed = CNumberText::ShortestFixed(value);
    if (fixed.size() <= kMaxFixedChars) {
        return fixed;
    }
    return CNumberText::ShortestExponent(value);
}

void AppendInt(std::string& out, long long value) {
    out += std::to_string(value);
}

// Names are one line of the file: a line end inside a name would throw every later field out
// of step, so it becomes a space.
std::string NameForFile(const char* name) {
    std::string text(name);
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// Windows-1252 0x80-0x9F; the five unassigned bytes become U+FFFD.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length of a well-formed UTF-8 sequence at the start of text (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t ValidUtf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Reads a file line by line, counting lines from 1. A line end is LF; a CR before it is
// dropped. The last line need not end with LF. Stops, as at the end of the file, once more than
// kMaxReadBytes have come in: some files (in /proc) say they are empty and never end.
class CLineReader {
public:
    explicit CLineReader(std::FILE* file) : m_file(file) {}

    // false at the end of the file. Lines longer than kMaxLineBytes are cut and marked.
    bool Next(std::string& line, bool& cut) {
        line.clear();
        cut = false;
        bool any = false;
        for (;;) {
            if (m_pos == m_end) {
                if (m_tooLarge) {
                    break;
                }
                if (m_total == CScenarioFile::kMaxReadBytes) {
                    // At the limit: the file may still end here; one byte more says it does not.
                    char extra = 0;
                    m_tooLarge = std::fread(&extra, 1, 1, m_file) == 1;
                    break;
                }
                const std::size_t want = std::min(m_buffer.size(), CScenarioFile::kMaxReadBytes - m_total);
                m_end = std::fread(m_buffer.data(), 1, want, m_file);
                m_pos = 0;
                m_total += m_end;
                if (m_end == 0) {
                    break;
                }
            }
            any = true;
            const char* start = m_buffer.data() + m_pos;
            const void* newline = std::memchr(start, '\n', m_end - m_pos);
            const std::size_t take =
                newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) : m_end - m_pos;
            const std::size_t room = kMaxLineBytes - std::min(kMaxLineBytes, line.size());
            if (take > room) {
                cut = true;
            }
            line.append(start, std::min(take, room));
            m_pos += take;
            if (newline) {
                ++m_pos;
                break;
            }
        }
        if (!any) {
            return false;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        ++m_lineNumber;
        return true;
    }

    int LineNumber() const { return m_lineNumber; }
    bool TooLarge() const { return m_tooLarge; }

private:
    std::FILE* m_file;
    std::array<char, 16 * 1024> m_buffer{};
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_total = 0;
    bool m_tooLarge = false;
    int m_lineNumber = 0;
};

template <class Measure> bool ReadScale(std::string_view line, bool cut, Measure& out) {
    std::array<std::string_view, 2> tokens;
    double value = 0.0;
    int unit = 0;
    if (cut || !SplitTokens(line, tokens) || !ParseDouble(tokens[0], value) || !ParseInt(tokens[1], unit)) {
        return false;
    }
    Measure measure;
    if (unit < 0 || unit >= measure.GetUnitCount()) {
        return false;
    }
    measure.SetUnit(unit);
    measure.SetValue(value);
    // The rule every setter of a scale follows: a unit without a conversion, or a value too
    // large for SI, would hand the views a zero or an infinite scale.
    if (measure.CheckScale() != CMeasure::kUsable) {
        return false;
    }
    out = measure;
    return true;
}

template <std::size_t N> bool ReadNumbers(std::string_view line, bool cut, std::array<double, N>& out) {
    std::array<std::string_view, N> tokens;
    if (cut || !SplitTokens(line, tokens)) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!ParseDouble(tokens[i], out[i])) {
            return false;
        }
    }
    return true;
}

bool ReadIntLine(std::string_view line, bool cut, int& out) {
    std::array<std::string_view, 1> tokens;
    return !cut && SplitTokens(line, tokens) && ParseInt(tokens[0], out);
}

// One six-line record. On failure line names the line that failed.
bool ReadRecord(CLineReader& reader, CCelestialBody& body, int& nameLine, int& failedLine) {
    std::string text;
    bool cut = false;
    if (!reader.Next(text, cut)) {
        failedLine = reader.LineNumber() + 1;
        return false;
    }
    nameLine = reader.LineNumber();
    // A CR that is not the line end becomes a space, as the writer makes it: the name then
    // reads back the same after any number of saves.
    std::replace(text.begin(), text.end(), '\r', ' ');
    // Trim before converting, then cut at the name's length and trim what the cut left behind.
    CCelestialBody named;
    named.SetName(CScenarioFile::ToUtf8(std::string(Trim(text))));
    const std::string name(Trim(named.GetNameText()));

    std::array<double, 1> mass{};
    std::array<double, 1> radius{};
    std::array<double, 3> position{};
    std::array<double, 3> velocity{};
    int colour = 0;
    const auto next = [&]() {
        if (!reader.Next(text, cut)) {
            failedLine = reader.LineNumber() + 1;
            return false;
        }
        failedLine = reader.LineNumber();
        return true;
    };
    if (!next() || !ReadNumbers(text, cut, mass) || !next() || !ReadNumbers(text, cut, radius) || !next() ||
        !ReadNumbers(text, cut, position) || !next() || !ReadNumbers(text, cut, velocity) || !next() ||
        !ReadIntLine(text, cut, colour)) {
        return false;
    }
    failedLine = 0;
    // Mass before velocity: the velocity setter works out the kinetic energy from the mass.
    body = CCelestialBody();
    body.SetName(name);
    body.SetMass(mass[0]);
    body.SetRadius(radius[0]);
    body.SetPosition(position[0], position[1], position[2]);
    body.SetVelocity(velocity[0], velocity[1], velocity[2]);
    body.SetColour(colour);
    return true;
}

bool AllFinite(const std::vector<CCelestialBody>& bodies) {
    for (const CCelestialBody& body : bodies) {
        const CVector3 p = body.GetPosition();
        const CVector3 v = body.GetVelocity();
        for (double x : {body.GetMass(), body.GetRadius(), p.x, p.y, p.z, v.x, v.y, v.z}) {
            if (!std::isfinite(x)) {
                return false;
            }
        }
    }
    return true;
}

bool IsKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A "clave=valor" line; false for anything else, which the reader passes over.
bool ParseOptionalSetting(std::string_view line, CScenarioFile::OptionalSetting& out) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key.empty() || value.empty() || !std::all_of(key.begin(), key.end(), IsKeyCharacter)) {
        return false;
    }
    out.key = std::string(key);
    out.value = std::string(value);
    return true;
}

std::string FormatOptionalSettings(const CScenarioFile::Contents& in) {
    std::string text;
    for (const CScenarioFile::OptionalSetting& setting : in.optionalSettings) {
        // Only what reads back as the same setting is written.
        CScenarioFile::OptionalSetting back;
        const std::string line = setting.key + '=' + setting.value;
        if (setting.value.find_first_of("\r\n") != std::string::npos || !ParseOptionalSetting(line, back) ||
            back.key != setting.key || back.value != setting.value) {
            continue;
        }
        text += line;
        text += '\n';
    }
    return text;
}

std::string FormatScales(const CScenarioFile::Contents& in) {
    std::string text;
    const CMeasure* scales[] = {&in.timeStep, &in.distanceScale, &in.velocityScale};
    for (const CMeasure* scale : scales) {
        text += CScenarioFile::FormatFixed3(scale->GetValue());
        text += ' ';
        AppendInt(text, scale->GetUnit());
        text += '\n';
    }
    return text;
}

std::string FormatBodies(const CScenarioFile::Contents& in) {
    std::string text;
    AppendInt(text, static_cast<long long>(in.bodies.size()));
    text += '\n';
    for (const CCelestialBody& body : in.bodies) {
        text += NameForFile(body.GetNameText());
        text += '\n';
        text += CScenarioFile::FormatExponent(body.GetMass());
        text += '\n';
        text += CScenarioFile::FormatFixed3(body.GetRadius());
        text += '\n';
        for (const CVector3& v : {body.GetPosition(), body.GetVelocity()}) {
            text += CScenarioFile::FormatFixed3(v.x);
            text += ' ';
            text += CScenarioFile::FormatFixed3(v.y);
            text += ' ';
            text += CScenarioFile::FormatFixed3(v.z);
            text += '\n';
        }
        AppendInt(text, body.GetColour());
        text += '\n';
    }
    return text;
}

// Lines 1 to 3, the scales: all three into out, or none, with the first faulty line.
void ReadScaleLines(CLineReader& reader, CScenarioFile::Contents& out) {
    std::string line;
    bool cut = false;
    // Lines 1-3 are taken as lines whatever they hold, so the count is always looked for on line 4.
    CTimeMeasure timeStep;
    CDistanceMeasure distanceScale;
    CVelocityMeasure velocityScale;
    bool scalesOk = true;
    for (int i = 0; i < 3; ++i) {
        bool ok = reader.Next(line, cut);
        if (ok) {
            ok = i == 0
                     ? ReadScale(line, cut, timeStep)
                     : (i == 1 ? ReadScale(line, cut, distanceScale) : ReadScale(line, cut, velocityScale));
        }
        if (!ok && scalesOk) {
            scalesOk = false;
            out.scalesErrorLine = i + 1;
        }
    }
    out.scalesRead = scalesOk;
    if (scalesOk) {
        out.timeStep = timeStep;
        out.distanceScale = distanceScale;
        out.velocityScale = velocityScale;
    }
}

// The count on line 4 and its records: the first CScenarioFile::kMaxKeptRecords kept, the rest
// only checked; out.bodiesRead unless a line is faulty.
void ReadBodyRecords(CLineReader& reader, CScenarioFile::Contents& out) {
    std::string line;
    bool cut = false;
    out.bodies.clear();
    out.bodyLines.clear();
    out.notKeptLines.clear();
    out.recordsNotKept = 0;
    out.bodiesRead = false;
    int count = 0;
    if (!reader.Next(line, cut)) {
        // Missing scale lines count too: the count belongs on line 4.
        out.bodiesErrorLine = std::max(reader.LineNumber() + 1, 4);
    } else if (!ReadIntLine(line, cut, count) || count < 0) {
        out.bodiesErrorLine = reader.LineNumber();
    } else {
        out.bodiesRead = true;
        for (int i = 0; i < count; ++i) {
            CCelestialBody body;
            int nameLine = 0;
            int failedLine = 0;
            if (!ReadRecord(reader, body, nameLine, failedLine)) {
                out.bodiesRead = false;
                out.bodiesErrorLine = failedLine;
                break;
            }
            if (static_cast<int>(out.bodies.size()) < CScenarioFile::kMaxKeptRecords) {
                out.bodies.push_back(body);
                out.bodyLines.push_back(nameLine);
            } else {
                ++out.recordsNotKept;
                out.notKeptLines.push_back(nameLine);
            }
        }
    }
    if (out.bodiesRead) {
        out.bodiesErrorLine = 0;
    }
}

} // namespace

std::string CScenarioFile::FormatFixed3(double value) {
    std::string text = CNumberText::Fixed(value, 3);
    if (!std::isfinite(value) || ReadsBackAs(text, value)) {
        return text;
    }
    return ShortestExact(value);
}

std::string CScenarioFile::FormatExponent(double value) {
    std::string text = CNumberText::Exponent(value, 6);
    if (!std::isfinite(value) || ReadsBackAs(text, value)) {
        return text;
    }
    return CNumberText::ShortestExponent(value);
}

std::string CScenarioFile::ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const unsigned char lead = static_cast<unsigned char>(rest.front());
        if (lead == 0) {
            rest.remove_prefix(1);
            continue;
        }
        const std::size_t length = ValidUtf8Length(rest);
        if (length > 0) {
            out.append(rest.substr(0, length));
            rest.remove_prefix(length);
            continue;
        }
        AppendUtf8(out, lead < 0xA0 ? kCp1252High[lead - 0x80] : static_cast<char32_t>(lead));
        rest.remove_prefix(1);
    }
    return out;
}

int CScenarioFile::Read(const std::string& path, Contents& out, ReadExtent extent) {
    out.readError = kReadOk;
    int error = 0;
    const int fd = CRegularFile::OpenForReading(path, error);
    if (fd < 0) {
        // A folder, a FIFO or a device holds no scenario.
        out.readError =
            error == EISDIR || error == CFileError::kNotRegular ? kReadNotRegular : kReadCannotOpen;
        return -1;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        out.readError = kReadCannotOpen;
        return -1;
    }
    CLineReader reader(file);
    std::string line;
    bool cut = false;

    ReadScaleLines(reader, out);
    ReadBodyRecords(reader, out);
    // What an older reader would have seen decides the outcome: a fault in the lines after the
    // records, where it never looked, changes nothing of what was read.
    const bool readError = std::ferror(file) != 0;
    const bool tooLarge = reader.TooLarge();
    out.optionalSettings.clear();
    if (extent == ReadExtent::kWhole && out.bodiesRead && !tooLarge) {
        OptionalSetting setting;
        while (reader.Next(line, cut)) {
            if (!cut && ParseOptionalSetting(line, setting)) {
                out.optionalSettings.push_back(setting);
            }
        }
    }
    out.closeFailed = (std::fclose(file) != 0) || readError;
    if (tooLarge) {
        // No scenario is that large: the end was never reached, so nothing read counts.
        out.readError = kReadTooLarge;
        return -1;
    }
    return 0;
}

std::string CScenarioFile::Format(const Contents& in) {
    return FormatScales(in) + FormatBodies(in) + FormatOptionalSettings(in);
}

int CScenarioFile::Write(const std::string& path, const Contents& in, WriteResult& result) {
    result = WriteResult();
    // The reader takes no scale that the setters refuse: a file holding one would lose all three.
    const CMeasure* scales[] = {&in.timeStep, &in.distanceScale, &in.velocityScale};
    for (const CMeasure* scale : scales) {
        if (scale->CheckScale() != CMeasure::kUsable) {
            result.scalesRefused = true;
            return -1;
        }
    }
    CAtomicFile file;
    if (file.Open(path) != 0) {
        result.notCreated = true;
        result.error = file.GetError();
        return -1;
    }
    if (file.Append(FormatScales(in)) != 0) {
        result.scalesFailed = true;
    }
    // A body that is not a finite number would write a file that does not read back.
    // The settings go with the bodies: a file cut before them would read as one without them.
    if (!AllFinite(in.bodies) || file.Append(FormatBodies(in) + FormatOptionalSettings(in)) != 0) {
        result.bodiesFailed = true;
    }
    if (!result.scalesFailed && !result.bodiesFailed && file.Commit() != 0) {
        result.closeFailed = true;
    }
    result.error = file.GetError();
    return result.scalesFailed || result.bodiesFailed || result.closeFailed ? -1 : 0;
}
