#pragma once

#include "core/CCelestialBody.h"
#include "units/CDistanceMeasure.h"
#include "units/CTimeMeasure.h"
#include "units/CVelocityMeasure.h"

#include <cstddef>
#include <string>
#include <vector>

// The "*.rvm" scenario text format: three scale lines (time step, distance scale, velocity
// scale, each a value and a unit index), a body count, then six lines per body (name, mass kg,
// radius m, position m, velocity m/s, colour 0x00BBGGRR), then optional settings, one
// "clave=valor" line each, after the last record. Reads a file into Contents and writes
// Contents to a file; knows nothing of the document, shows no message. Numbers always use a point,
// whatever the process locale. Stateless: any thread, one file per call.
class CScenarioFile {
public:
    // A setting that files before it did not hold. It sits after everything an older reader
    // reads, which stops at the last record and never sees it; a file with none is as before.
    struct OptionalSetting {
        std::string key;   // lower-case letters, digits, '-' or '_'
        std::string value; // the rest of the line, trimmed; never empty
    };

    // How much of a file Read takes.
    enum class ReadExtent {
        kWhole,         // the scales, the bodies and the optional settings
        kUpToTheBodies, // the scales and the bodies only, as a reader that knows no settings
    };

    // What a file holds, and on reading, how far it could be read and where it failed.
    struct Contents {
        CTimeMeasure timeStep;
        CDistanceMeasure distanceScale;
        CVelocityMeasure velocityScale;
        std::vector<CCelestialBody> bodies; // complete records in file order (ids -1)
        // In file order; a key written twice counts as written last. Read fills it only when
        // every record was read: after a broken record nothing is known to be a setting.
        std::vector<OptionalSetting> optionalSettings;

        // ---- Filled by Read.
        bool scalesRead = false;    // all three scale lines valid; otherwise the measures above are untouched
        int scalesErrorLine = 0;    // first scale line (1-based) that failed, 0 when none
        bool bodiesRead = false;    // the count and every record it announced were read
        int bodiesErrorLine = 0;    // line where the count or a record failed, 0 when none
        std::vector<int> bodyLines; // line of each kept record's name, parallel to bodies
        // Complete records beyond kMaxKeptRecords: read and checked, but not kept.
        int recordsNotKept = 0;
        std::vector<int> notKeptLines; // line of each such record's name
        bool closeFailed = false;      // a read error or a failed close
        int readError = 0; // when Read returns -1: kReadCannotOpen, kReadNotRegular or kReadTooLarge
    };

    // What went wrong while writing (all false after a complete write).
    struct WriteResult {
        bool notCreated = false;    // the file could not be created or is not writable
        bool scalesRefused = false; // a scale or the time step is no usable number: nothing written
        bool scalesFailed = false;  // lines 1-3
        bool bodiesFailed = false;  // the count and the records
        bool closeFailed = false;   // flush, close or the final rename
        int error = 0;              // why the file could not be created or written (CFileError), or 0
    };

    // Records kept in memory by Read; the engine takes no more bodies than this anyway.
    static constexpr int kMaxKeptRecords = 1000;
    // Bytes Read takes at most; a 1000-body file is about 100 KB, and a size the system reports
    // cannot be trusted (a /proc file says 0 and never ends).
    static constexpr std::size_t kMaxReadBytes = std::size_t{64} * 1024 * 1024;

    // Why Read gave up.
    static constexpr int kReadOk = 0;
    static constexpr int kReadCannotOpen = 1; // missing or unreadable
    static constexpr int kReadNotRegular = 2; // after following links: a folder, a FIFO, a device...
    static constexpr int kReadTooLarge = 3;   // more than kMaxReadBytes

    // 0 when the file was opened and read (see the flags of out), -1 when it cannot be opened,
    // is not a regular file or holds more than kMaxReadBytes (see out.readError). Never waits
    // for a writer. Lines after the records that are no setting are passed over, as they
    // always were.
    [[nodiscard]] static int Read(const std::string& path, Contents& out,
                                  ReadExtent extent = ReadExtent::kWhole);
    // Writes into a temporary file beside the target (following symbolic links) and renames it
    // over the target only when every line was written; the target keeps its permissions.
    // 0 when the file was replaced, -1 otherwise (the old file, if any, is unchanged).
    [[nodiscard]] static int Write(const std::string& path, const Contents& in, WriteResult& result);

    // The text of a file, as Write would put it; for tests and tools.
    static std::string Format(const Contents& in);

    // Text forms of single numbers as the file writes them: the fixed "%.3f" form, the "%e"
    // form for masses, each falling back to the shortest exact form when it would lose digits.
    static std::string FormatFixed3(double value);
    static std::string FormatExponent(double value);
    // Windows-1252 bytes that are not part of valid UTF-8 become UTF-8; NUL bytes are dropped.
    static std::string ToUtf8(const std::string& bytes);
};
