/*
 * Turns the text of a time into seconds since 1970 UTC, trying the strictest and cheapest reading
 * first. parse() asks parseInternetDateTime(), which tries the fixed 20-character form and then
 * scans for fractions and offsets; text that both refuse goes to an ICU formatter in
 * parseLenient(). That formatter is built at the first such text and kept in the object without
 * locking, so one parser must not be used by two threads at once.
 */
#include "geotagging/GPXTimeParser.h"

#include "geotagging/GeotaggingStrings.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// A cursor over the text that moves forward only. A failed number() may already have consumed
// digits, so callers give up instead of trying another reading from there.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_position == m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    // `c` must not be '\0': peek() returns that at the end, and the position would then run past
    // the text.
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_position;
        return true;
    }
    bool takeEither(char a, char b) { return take(a) || take(b); }
    // Exactly `count` ASCII digits.
    bool number(int count, int& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
            ++m_position;
        }
        return true;
    }
    // One or more digits as a fraction of one.
    bool fraction(double& value)
    {
        // Each digit weighs a tenth of the one before: "25" gives 2 * 0.1 + 5 * 0.01 = 0.25.
        // Further digits add ever less, so their number needs no limit.
        double scale = 0.1;
        value = 0;
        const std::size_t start = m_position;
        while (peek() >= '0' && peek() <= '9') {
            value += (peek() - '0') * scale;
            scale /= 10;
            ++m_position;
        }
        return m_position > start;
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, as it indexes the table; callers test it earlier in the same condition.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day)
{
    // Years are counted from March, so a leap day falls at the end of its year and shifts no later
    // month. January and February belong to the year before.
    year -= month <= 2;
    // Division rounds toward zero, so a negative year is first lowered by 399 to round down.
    // January of year 0 becomes year -1, era -1, yearOfEra 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * static_cast<unsigned>(month + (month > 2 ? -3 : 9)) + 2) / 5
        + static_cast<unsigned>(day) - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the shifted year is 1969: era 4, yearOfEra 369, dayOfYear 306, dayOfEra
    // 135080. 4 * 146097 + 135080 - 719468 is 0, as it must be.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ", the form nearly every log writes, read without the scanner: only when every digit and
// separator is in place and the fields are in range; anything else is left to the scanner.
bool readUTCSeconds(std::string_view text, std::int64_t& seconds)
{
    // The length is tested first, which keeps every fixed index below inside the text.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't')
        || text[13] != ':' || text[16] != ':' || (text[19] != 'Z' && text[19] != 'z'))
        return false;
    bool digits = true;
    const auto field = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            // Unsigned subtraction wraps characters below '0' to huge values, so the one test
            // against 9 refuses both sides of the digit range.
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            digits = digits && digit <= 9;
            value = value * 10 + static_cast<int>(digit);
        }
        return value;
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // Second 60 admits a leap second: 23:59:60 yields the same count as 00:00:00 of the next day.
    if (!digits || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23
        || minute > 59 || second > 60)
        return false;
    seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

} // namespace

struct GPXTimeParser::LenientFormatter {
    std::unique_ptr<icu::SimpleDateFormat> formatter;  // none when the locale data is missing
};

// Defaulted here, after LenientFormatter is complete, because destroying the held formatter needs
// its full definition.
GPXTimeParser::GPXTimeParser() = default;
GPXTimeParser::~GPXTimeParser() = default;

std::optional<GPXTimeParser::InternetDateTime> GPXTimeParser::parseInternetDateTime(std::string_view text)
{
    if (std::int64_t seconds; readUTCSeconds(text, seconds))
        return InternetDateTime{static_cast<double>(seconds), false};
    Scanner scan(text);
    int year, month, day, hour, minute, second;
    if (!scan.number(4, year) || !scan.take('-') || !scan.number(2, month) || !scan.take('-')
        || !scan.number(2, day) || !scan.takeEither('T', 't') || !scan.number(2, hour) || !scan.take(':')
        || !scan.number(2, minute) || !scan.take(':') || !scan.number(2, second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;
    double fraction = 0;
    // A point must be followed by a digit, so "12:00:00.Z" is refused here. "12:00:00.0Z" still
    // reports a fraction, though its value is zero.
    const bool hasFraction = scan.take('.');
    if (hasFraction && !scan.fraction(fraction))
        return std::nullopt;
    int offsetSeconds = 0;
    if (!scan.takeEither('Z', 'z')) {
        // Kept before takeEither() consumes it, as the sign is applied only after both offset
        // fields are read.
        const char sign = scan.peek();
        if (!scan.takeEither('+', '-'))
            return std::nullopt;
        int offsetHours, offsetMinutes;
        if (!scan.number(2, offsetHours))
            return std::nullopt;
        // The result is ignored because the colon is optional: "+02:00" and "+0200" mean the same.
        scan.take(':');
        if (!scan.number(2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // The sign multiplies the whole sum, so "-00:30" gives -1800 although its hours are zero.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
    }
    if (!scan.atEnd())
        return std::nullopt;
    // The offset is how far local time is ahead of UTC, so it is subtracted: 12:00:00+02:00
    // becomes 10:00:00 UTC.
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second
        - offsetSeconds;
    return InternetDateTime{static_cast<double>(seconds) + fraction, hasFraction};
}

bool GPXTimeParser::parse(std::string_view utf8Text, GPXDate& date)
{
    if (const auto internet = parseInternetDateTime(utf8Text)) {
        date = internet->date;
        return true;
    }
    const std::optional<GPXDate> lenient = parseLenient(utf8Text);
    // On failure the date is set to 0, which is also a valid instant, so callers must go by the
    // returned bool.
    date = lenient.value_or(0);
    return lenient.has_value();
}

std::optional<GPXDate> GPXTimeParser::parseLenient(std::string_view utf8Text)
{
    if (!m_lenientFormatter) {
        // The holder is stored before the formatter is tried. If ICU fails, it stays empty and
        // later calls return at once instead of repeating the costly setup.
        m_lenientFormatter = std::make_unique<LenientFormatter>();
        UErrorCode status = U_ZERO_ERROR;
        auto formatter = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(GeotaggingStrings::lenientTimePattern),
            icu::Locale(GeotaggingStrings::lenientTimeLocale), status);
        if (U_SUCCESS(status)) {
            // The formatter takes ownership of the zone. Without it, text that names no zone would
            // be read in the machine's default zone.
            formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8("GMT")));
            formatter->setLenient(true);
            m_lenientFormatter->formatter = std::move(formatter);
        }
    }
    if (!m_lenientFormatter->formatter)
        return std::nullopt;
    // Pointer and length are passed together because a string_view need not end in a null byte.
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8Text.data(), static_cast<std::int32_t>(utf8Text.size())));
    // The position counts UTF-16 units, so it is compared below with the converted text's length,
    // not with the UTF-8 size.
    icu::ParsePosition position(0);
    const UDate milliseconds = m_lenientFormatter->formatter->parse(text, position);
    // Like the formatter's whole-text reading: text left over means the time was not read.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
        return std::nullopt;
    // ICU counts milliseconds from the same epoch; dividing by a double keeps the fraction of a
    // second.
    return milliseconds / 1000.0;
}
