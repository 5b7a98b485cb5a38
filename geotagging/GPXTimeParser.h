#pragma once

#include "geotagging/GPXPoint.h"

#include <memory>
#include <optional>
#include <string_view>

// Reads the "time" of a track point. Three formats are tried in order: an internet date and time with fractional
// seconds, the same without them (both need a time-zone designator), and "MMM dd',' yyyy h:mm:ss a" in English
// and GMT, read leniently. One reader per parse; not shared between threads.
class GPXTimeParser {
public:
    GPXTimeParser();
    ~GPXTimeParser();

    std::optional<GPXDate> parse(std::string_view utf8Text)
    {
        GPXDate date;
        if (!parse(utf8Text, date))
            return std::nullopt;
        return date;
    }
    // The same, false when the text is no time: the form for every point of a log, as an optional returned or
    // passed on is stored a byte at a time and loaded as a word, which stalls the load.
    bool parse(std::string_view utf8Text, GPXDate& date);

    struct InternetDateTime {
        GPXDate date;
        bool hasFractionalSeconds;
    };
    // One scan answers for both internet formats: the first takes a result with fractional seconds, the second
    // one without.
    static std::optional<InternetDateTime> parseInternetDateTime(std::string_view text);

private:
    std::optional<GPXDate> parseLenient(std::string_view utf8Text);

    struct LenientFormatter;
    std::unique_ptr<LenientFormatter> m_lenientFormatter;  // made on first use: most logs never need it
};
