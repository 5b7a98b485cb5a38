/*
 * Fills a PHAssetRecord from one file on disk. For an image, read() opens it with exiv2 and wraps
 * its tag collections in Metadata, through which the helpers look values up by key. Text, rational
 * and integer values become plain numbers first, then coordinates, orientation or camera data;
 * dates pass through Stamp, a clock reading with an optional offset. Location is read before the
 * date because its GPS time can supply a missing offset. Absent or unreadable tags become empty
 * optionals, so that the next source can be tried.
 */
#include "tools/photolibrary/PhotoMetadataReader.h"

#include "platform/photos/PHPlaceNames.h"
#include "platform/photos/PHTimeZoneIdentifier.h"
#include "tools/photolibrary/MetadataLibrary.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>

#include <cmath>

namespace PhotoMetadataReader {

namespace {

// Entries are lower case without a dot, because kindOf() lower-cases the suffix before looking it
// up.
const QStringList& videoSuffixes()
{
    static const QStringList suffixes{"mov", "mp4", "m4v", "avi", "mkv", "webm", "mts", "m2ts", "3gp", "mpg", "mpeg", "wmv"};
    return suffixes;
}

const QStringList& imageSuffixes()
{
    static const QStringList suffixes = [] {
        // Listed whether or not Qt has a decoder for them: read() asks exiv2 for the pixel size
        // first, so a "heic" file can pass without a Qt plugin.
        QStringList list{"jpg", "jpeg", "png", "tif", "tiff", "webp", "heic", "heif", "gif", "bmp"};
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            list.append(QString::fromLatin1(format).toLower());
        // Qt reports formats such as "png" that the fixed list already holds.
        list.removeDuplicates();
        return list;
    }();
    return suffixes;
}

// ---- Reading values --------------------------------------------------------------------------------------------

// Every metadata family in one place, so that one value can be looked for in EXIF, then XMP, then IPTC.
struct Metadata {
    // References into the open exiv2 image: a Metadata, and each pointer value() returns, must not
    // outlive that image.
    const Exiv2::ExifData& exif;
    const Exiv2::XmpData& xmp;
    const Exiv2::IptcData& iptc;

    // The key's prefix picks the family, and a key that starts with neither "Exif." nor "Xmp." is
    // looked up as IPTC. The result is null when the tag is absent.
    const Exiv2::Value* value(const char* key) const
    {
        try {
            const std::string k(key);
            if (k.rfind("Exif.", 0) == 0) {
                auto it = exif.findKey(Exiv2::ExifKey(k));
                return it == exif.end() ? nullptr : &it->value();
            }
            if (k.rfind("Xmp.", 0) == 0) {
                auto it = xmp.findKey(Exiv2::XmpKey(k));
                return it == xmp.end() ? nullptr : &it->value();
            }
            auto it = iptc.findKey(Exiv2::IptcKey(k));
            return it == iptc.end() ? nullptr : &it->value();
        } catch (const std::exception&) {
            return nullptr; // a key this version of the library does not know
        }
    }

    // A returned text is never empty, which is why coordinate() can take its first character
    // without a check.
    std::optional<QString> text(const char* key) const
    {
        const Exiv2::Value* v = value(key);
        if (!v || v->count() == 0)
            return std::nullopt;
        QString text = QString::fromStdString(v->toString()).trimmed();
        // Text fields are often padded with NULs to a fixed length.
        const int nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        // Trimmed again because NUL is not white space: in "Canon", two spaces and NULs, the first
        // trim stops at the NULs, and the spaces are exposed only once these are cut.
        text = text.trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
};

// Separates values whose characters must be parsed from those that exiv2 can hand over as numbers.
bool isTextType(Exiv2::TypeId type)
{
    return type == Exiv2::asciiString || type == Exiv2::string || type == Exiv2::comment || type == Exiv2::xmpText;
}

// A value's characters: text values as they are, "undefined" ones byte for byte.
QString textOf(const Exiv2::Value& value)
{
    if (value.typeId() == Exiv2::undefined) {
        // exiv2 prints an undefined value as a list of byte numbers, so the raw bytes are copied
        // instead to get at the characters. Byte order has no effect on single bytes.
        std::vector<Exiv2::byte> bytes(size_t(value.size()));
        value.copy(bytes.data(), Exiv2::littleEndian);
        return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())).remove(QChar(0));
    }
    return QString::fromStdString(value.toString()).remove(QChar(0));
}

// "52,5042", "52,30,15.5", "52 30 15.5", "52°30'15.5\"N", "52/1 30/1 155/10", "52,30.25N", "-33.92": the numbers,
// and the sign a reference letter or minus gives (0 when the text gives none).
struct NumberText {
    std::vector<double> numbers;
    // -1 after a leading minus; a leading plus or a reference letter leaves it 0. The numbers
    // themselves are stored without the sign.
    int sign = 0;
    // Upper-cased N, S, E or W, null when the text has none; coordinate() decides whether it makes
    // the value negative.
    QChar letter;
};

// Strips the letter, then the sign, then splits what is left. One unreadable part empties the
// whole result, because dropping it alone would move minutes into the place of degrees.
// "52,30.25N" gives 52 and 30.25 with the letter N.
NumberText parseNumbers(QString text)
{
    NumberText result;
    text = text.trimmed();
    static const QRegularExpression letterAtEnd(QStringLiteral("\\s*([NSEWnsew])$"));
    static const QRegularExpression letterAtStart(QStringLiteral("^([NSEWnsew])\\s*"));
    // The end is tried first and only one letter is taken. The match includes the spaces beside
    // it, so a sign or digit comes first afterwards.
    for (const auto* pattern : {&letterAtEnd, &letterAtStart}) {
        const auto match = pattern->match(text);
        if (match.hasMatch()) {
            result.letter = match.captured(1).at(0).toUpper();
            text.remove(match.capturedStart(), match.capturedLength());
            break;
        }
    }
    // The minus is taken off so that degrees, minutes and seconds add up as magnitudes: "-33 30"
    // must become -(33 + 0.5) = -33.5, while adding to -33 would give -32.5.
    if (text.startsWith(QLatin1Char('-'))) {
        result.sign = -1;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1Char('+'))) {
        text.remove(0, 1);
    }
    // Writers in locales with a decimal comma give pairs of an integer and a fraction: "52,00000,50,12345". Minutes
    // and seconds never have three digits before a separator, so a long second part of each pair tells them apart.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char(' '))) {
        const QStringList parts = text.split(QLatin1Char(','));
        // Six parts are three numbers, the most a coordinate has. "52,00000,50,12345" has four
        // parts with long second halves and becomes "52.00000 50.12345"; "52,5042" becomes
        // "52.5042"; "52,30" stays two numbers because "30" is too short.
        bool pairs = parts.size() % 2 == 0 && parts.size() <= 6;
        for (int i = 1; pairs && i < parts.size(); i += 2)
            pairs = parts[i].size() >= 3;
        if (pairs) {
            QStringList numbers;
            for (int i = 0; i < parts.size(); i += 2)
                numbers.append(parts[i] + QLatin1Char('.') + parts[i + 1]);
            text = numbers.join(QLatin1Char(' '));
        }
    }
    // A run of separators counts as one, so "52, 30" splits like "52,30". The colon is not among
    // them, and gpsInstant() replaces it beforehand.
    static const QRegularExpression separators(QStringLiteral("[\\s,;°'\"]+|deg"));
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        double value = 0;
        const int slash = part.indexOf(QLatin1Char('/'));
        if (slash > 0) {
            bool okDenominator = false;
            const double numerator = part.left(slash).toDouble(&ok);
            const double denominator = part.mid(slash + 1).toDouble(&okDenominator);
            // A zero denominator counts as unreadable, so "0/0" never reaches the division.
            ok = ok && okDenominator && denominator != 0;
            if (ok)
                value = numerator / denominator;
        } else {
            value = part.toDouble(&ok);
        }
        if (!ok || !std::isfinite(value))
            return {};
        result.numbers.push_back(value);
    }
    return result;
}

// The numbers of a value: its rationals or integers, or the numbers its text holds.
NumberText numbersOf(const Exiv2::Value& value)
{
    if (isTextType(value.typeId()) || value.typeId() == Exiv2::undefined)
        return parseNumbers(textOf(value));
    NumberText result;
    for (long i = 0; i < value.count(); ++i) {
        if (value.typeId() == Exiv2::unsignedRational || value.typeId() == Exiv2::signedRational) {
            const Exiv2::Rational r = value.toRational(i);
            // One zero denominator voids the whole value, as in parseNumbers(). For a coordinate
            // this empty result is what sends coordinate() to the XMP value.
            if (r.second == 0)
                return {};
            result.numbers.push_back(double(r.first) / double(r.second));
        } else {
            result.numbers.push_back(double(value.toLong(i)));
        }
    }
    return result;
}

// Takes only the first number of a value that holds several.
std::optional<double> number(const Metadata& m, const char* key)
{
    const Exiv2::Value* v = m.value(key);
    if (!v)
        return std::nullopt;
    const NumberText n = numbersOf(*v);
    if (n.numbers.empty())
        return std::nullopt;
    // Only parsed text sets the sign; a signed rational already carries it in the number.
    return n.sign < 0 ? -n.numbers.front() : n.numbers.front();
}

std::optional<int> integer(const Metadata& m, const char* key)
{
    const auto value = number(m, key);
    // The bound keeps the rounded value well inside the range of int.
    if (!value || std::abs(*value) > 1e9)
        return std::nullopt;
    return int(std::lround(*value));
}

// ---- GPS -------------------------------------------------------------------------------------------------------

// Degrees from degrees, minutes and seconds in any of their forms; south and west are negative.
std::optional<double> coordinate(const Metadata& m, const char* key, const char* refKey, const char* xmpKey,
                                 QChar negative)
{
    NumberText n;
    if (const Exiv2::Value* v = m.value(key))
        n = numbersOf(*v);
    // XMP is asked only when the EXIF tag is absent or unreadable, so the two are never mixed
    // within one set of numbers.
    if (n.numbers.empty()) {
        if (const auto xmp = m.text(xmpKey)) // "52,30.25N": the letter is part of the value
            n = parseNumbers(*xmp);
    }
    if (n.numbers.empty() || n.numbers.size() > 3)
        return std::nullopt;
    // One, two or three numbers are all valid: 52, 30 and 15.5 give 52 + 30/60 + 15.5/3600, about
    // 52.50431.
    double value = n.numbers[0];
    if (n.numbers.size() > 1)
        value += n.numbers[1] / 60.0;
    if (n.numbers.size() > 2)
        value += n.numbers[2] / 3600.0;
    // A letter inside the value wins over the separate reference tag, which is read only when
    // there is none.
    QChar letter = n.letter;
    if (letter.isNull()) {
        if (const auto ref = m.text(refKey))
            letter = ref->at(0).toUpper();
    }
    // Either mark negates, and both together negate only once: "-33.92" with the reference S stays
    // -33.92.
    if (letter == negative || n.sign < 0)
        value = -value;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---- Dates -----------------------------------------------------------------------------------------------------

// A clock time as a file states it, with the offset from UTC when the file gives one.
struct Stamp {
    QDateTime local; // a clock reading, no zone
    // Seconds to add to UTC to get the local reading, so east of Greenwich is positive.
    std::optional<int> offsetSeconds;
};

// Gives seconds: "+05:30" is 5 * 3600 + 30 * 60 = 19800 and "-0700" is -25200. Any other form
// gives nothing rather than 0, so that readDate() can still try the GPS clock.
std::optional<int> parseOffset(QString text)
{
    text = text.trimmed();
    if (text == QLatin1String("Z"))
        return 0;
    static const QRegularExpression pattern(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    const int seconds = hours * 3600 + minutes * 60;
    return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
}

// The digits are a decimal fraction, not a count of milliseconds, so they are padded on the right
// and cut after three: "5" is 500, "25" is 250 and "123456" is 123. Missing or non-digit text
// counts as 0.
int subSecondMilliseconds(const std::optional<QString>& digits)
{
    if (!digits)
        return 0;
    QString d = digits->trimmed();
    if (d.isEmpty() || !std::all_of(d.begin(), d.end(), [](QChar c) { return c.isDigit(); }))
        return 0;
    return d.left(3).leftJustified(3, QLatin1Char('0')).toInt();
}

// "yyyy:MM:dd HH:mm:ss" (and the dashed form some writers use) with its sub-seconds and offset tags.
std::optional<Stamp> exifStamp(const Metadata& m, const char* key, const char* subSecondKey, const char* offsetKey)
{
    const auto text = m.text(key);
    // The pattern needs exactly 19 characters. The check also makes the writes at positions 4 and
    // 7 valid; anything after the 19th is ignored.
    if (!text || text->size() < 19)
        return std::nullopt;
    QString normal = text->left(19);
    // Turns "2003-08-12 17:46:13" into "2003:08:12 17:46:13", so one pattern serves both forms.
    normal[4] = QLatin1Char(':');
    normal[7] = QLatin1Char(':');
    const QDateTime local = QLocale::c().toDateTime(normal, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    // Placeholders such as "0000:00:00 00:00:00" fail here, and captureStamp() goes on to its next
    // source.
    if (!local.isValid())
        return std::nullopt;
    Stamp stamp{local.addMSecs(subSecondMilliseconds(m.text(subSecondKey))), std::nullopt};
    // A malformed offset leaves the stamp valid but without an offset.
    if (const auto offset = m.text(offsetKey))
        stamp.offsetSeconds = parseOffset(*offset);
    return stamp;
}

// ISO 8601 as XMP writes it: "2003", "2003-08", "2003-08-12", "2003-08-12T17:46", "…:13", "…:13.25", with "Z" or
// "±hh:mm".
std::optional<Stamp> isoStamp(const QString& text)
{
    // The groups are nested, so each part needs the one before it: a time needs a full date, a
    // fraction needs seconds, and a zone needs a time.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})(?:-(\\d{2})(?:-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?(Z|[+-]\\d{2}:?\\d{2})?)?)?)?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Parts left out fall back to the start of the period: "2003-08" becomes 1 August 2003 at
    // 00:00.
    auto part = [&](int i, int fallback) { return match.captured(i).isEmpty() ? fallback : match.captured(i).toInt(); };
    const QDate date(part(1, 0), part(2, 1), part(3, 1));
    const QTime time(part(4, 0), part(5, 0), part(6, 0), subSecondMilliseconds(match.captured(7).isEmpty()
                                                                                  ? std::nullopt
                                                                                  : std::optional<QString>(match.captured(7))));
    // The pattern checks digits only, so "2003-13" matches it and is turned down here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    Stamp stamp{QDateTime(date, time), std::nullopt};
    if (!match.captured(8).isEmpty())
        stamp.offsetSeconds = parseOffset(match.captured(8));
    return stamp;
}

std::optional<Stamp> xmpStamp(const Metadata& m, const char* key)
{
    const auto text = m.text(key);
    return text ? isoStamp(*text) : std::nullopt;
}

// ---- GPS clock and location (here, as XMP gives the GPS time as a date) ---------------------------------------

// The GPS clock's instant (UTC), when the file has both its date and its time. The time is three rationals, or
// text some writers store instead ("12:00:08", "12 00 08.5"); XMP keeps date and time in one value.
std::optional<QDateTime> gpsInstant(const Metadata& m)
{
    auto date = m.text("Exif.GPSInfo.GPSDateStamp");
    const Exiv2::Value* time = m.value("Exif.GPSInfo.GPSTimeStamp");
    // A GPS date or time alone does not fix an instant, so a file with only one of them is treated
    // as having neither and XMP is asked.
    if (!date || !time) {
        // The GPS clock is UTC whether or not the text says so.
        const auto xmp = m.text("Xmp.exif.GPSTimeStamp");
        const std::optional<Stamp> stamp = xmp ? isoStamp(*xmp) : std::nullopt;
        if (!stamp)
            return std::nullopt;
        // The offset is subtracted to reach UTC; "Z" and a missing offset both count as 0.
        return QDateTime(stamp->local.date(), stamp->local.time(), Qt::UTC).addSecs(-stamp->offsetSeconds.value_or(0));
    }
    const QDate day = QDate::fromString(date->left(10).replace(QLatin1Char('-'), QLatin1Char(':')),
                                        QStringLiteral("yyyy:MM:dd"));
    // parseNumbers() does not split at colons, so "12:00:08" is first made "12 00 08".
    const NumberText t = isTextType(time->typeId()) || time->typeId() == Exiv2::undefined
        ? parseNumbers(textOf(*time).replace(QLatin1Char(':'), QLatin1Char(' ')))
        : numbersOf(*time);
    if (!day.isValid() || t.numbers.size() != 3)
        return std::nullopt;
    // 12, 0 and 8.5 give 43208.5 seconds, added below as 43208500 milliseconds. A total of a day
    // or more is refused so that it cannot move the date.
    const double seconds = t.numbers[0] * 3600 + t.numbers[1] * 60 + t.numbers[2];
    if (seconds < 0 || seconds >= 86400)
        return std::nullopt;
    return QDateTime(day, QTime(0, 0), Qt::UTC).addMSecs(qint64(std::llround(seconds * 1000)));
}

std::optional<PHLocation> readLocation(const Metadata& m)
{
    const auto latitude = coordinate(m, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef",
                                     "Xmp.exif.GPSLatitude", QLatin1Char('S'));
    const auto longitude = coordinate(m, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef",
                                      "Xmp.exif.GPSLongitude", QLatin1Char('W'));
    // Both coordinates must be present and in range; otherwise there is no location at all, and
    // altitude, direction and GPS time are not looked at here.
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return std::nullopt;
    PHLocation location(*latitude, *longitude);
    auto altitude = number(m, "Exif.GPSInfo.GPSAltitude");
    auto below = integer(m, "Exif.GPSInfo.GPSAltitudeRef");
    // The altitude and its reference come from the same family, so an EXIF reference never decides
    // the sign of an XMP altitude.
    if (!altitude) {
        altitude = number(m, "Xmp.exif.GPSAltitude");
        below = integer(m, "Xmp.exif.GPSAltitudeRef");
    }
    if (altitude && std::isfinite(*altitude)) {
        // Reference 1 means below sea level. Taking the absolute value first keeps an altitude
        // already written as negative from turning positive.
        location.altitude = below == 1 ? -std::abs(*altitude) : *altitude;
        location.verticalAccuracy = 0; // known, with no stated error
    }
    if (auto error = number(m, "Exif.GPSInfo.GPSHPositioningError"); error && *error >= 0)
        location.horizontalAccuracy = *error;
    // A direction outside 0 to 360 is left out; it does not void the location.
    if (auto course = number(m, "Exif.GPSInfo.GPSImgDirection"); course && *course >= 0 && *course <= 360)
        location.course = *course;
    // Kept with the position, and read() also passes it to readDate() to work out the time zone.
    location.timestamp = gpsInstant(m);
    return location;
}

// IPTC keeps the date ("2003-08-12") and the time with its offset ("17:46:13-07:00") apart.
std::optional<Stamp> iptcStamp(const Metadata& m)
{
    const auto date = m.text("Iptc.Application2.DateCreated");
    if (!date)
        return std::nullopt;
    const QDate day = QLocale::c().toDate(date->left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || day.year() < 1)
        return std::nullopt;
    // Midnight stands when the time is missing or unreadable, so a date alone still gives a stamp.
    Stamp stamp{QDateTime(day, QTime(0, 0)), std::nullopt};
    if (const auto time = m.text("Iptc.Application2.TimeCreated")) {
        const QTime clock = QLocale::c().toTime(time->left(8), QStringLiteral("HH:mm:ss"));
        if (clock.isValid()) {
            stamp.local.setTime(clock);
            // The first eight characters are the clock time, so in "17:46:13-07:00" the offset
            // starts at the ninth.
            if (time->size() > 8)
                stamp.offsetSeconds = parseOffset(time->mid(8));
        }
    }
    return stamp;
}

// Every source yields a stamp only when its date parses, so a damaged original date lets the next
// one be tried. Time and offset come from the same source; a missing offset is not borrowed from a
// later one.
std::optional<Stamp> captureStamp(const Metadata& m)
{
    if (auto s = exifStamp(m, "Exif.Photo.DateTimeOriginal", "Exif.Photo.SubSecTimeOriginal", "Exif.Photo.OffsetTimeOriginal"))
        return s;
    if (auto s = xmpStamp(m, "Xmp.photoshop.DateCreated"))
        return s;
    if (auto s = iptcStamp(m))
        return s;
    if (auto s = xmpStamp(m, "Xmp.xmp.CreateDate"))
        return s;
    if (auto s = exifStamp(m, "Exif.Photo.DateTimeDigitized", "Exif.Photo.SubSecTimeDigitized", "Exif.Photo.OffsetTimeDigitized"))
        return s;
    return exifStamp(m, "Exif.Image.DateTime", "Exif.Photo.SubSecTime", "Exif.Photo.OffsetTime");
}

// The offset the camera's clock was set to, from the GPS clock (UTC) beside it: their difference to the nearest
// quarter hour, when it is that close to one and a real offset.
std::optional<int> offsetFromGps(const QDateTime& local, const std::optional<QDateTime>& gps)
{
    if (!gps)
        return std::nullopt;
    // Both readings are treated as UTC, so their difference, local minus GPS, is the offset
    // itself: 19:46:20 against 17:46:05 gives 7215 seconds.
    const qint64 difference = QDateTime(local.date(), local.time(), Qt::UTC).secsTo(*gps) * -1;
    const qint64 quarter = 15 * 60;
    // Half a quarter is added away from zero because integer division truncates: (7215 + 450) /
    // 900 is 8, and 8 * 900 gives 7200, two hours.
    const qint64 rounded = (difference >= 0 ? difference + quarter / 2 : difference - quarter / 2) / quarter * quarter;
    // More than five minutes from a quarter hour suggests that the clocks do not belong together:
    // 7560 seconds rounds to 7200, is 360 off and gives nothing.
    if (std::abs(difference - rounded) > 5 * 60 || std::abs(rounded) > 14 * 3600)
        return std::nullopt;
    return int(rounded);
}

// Leaves the record's date and zone alone when the metadata holds no usable date; read() then
// falls back to the modification time.
void readDate(const Metadata& m, const std::optional<QDateTime>& gps, PHAssetRecord& record)
{
    const auto stamp = captureStamp(m);
    if (!stamp)
        return;
    std::optional<int> offset = stamp->offsetSeconds;
    // The file's own offset wins; the GPS clock is only a substitute for a missing one.
    if (!offset)
        offset = offsetFromGps(stamp->local, gps);
    if (offset) {
        record.timeZoneIdentifier = PHTimeZoneIdentifier::forOffset(*offset);
        // UTC is the local reading minus the offset: 17:46:13 at -25200 seconds becomes 00:46:13
        // on the next day.
        record.creationDate = QDateTime(stamp->local.date(), stamp->local.time(), Qt::UTC).addSecs(-*offset);
    } else {
        // No zone known: the clock time in this computer's zone, where a photo without a zone is shown.
        record.creationDate = QDateTime(stamp->local.date(), stamp->local.time(), Qt::LocalTime).toUTC();
    }
}

// ---- Everything else ---------------------------------------------------------------------------------------------

int readOrientation(const Metadata& m)
{
    auto orientation = integer(m, "Exif.Image.Orientation");
    // XMP is asked only when the EXIF value is missing, not when it is out of range.
    if (!orientation)
        orientation = integer(m, "Xmp.tiff.Orientation");
    // Anything outside 1 to 8 counts as 1, upright. read() relies on this range when it decides
    // whether to swap width and height.
    return orientation && *orientation >= 1 && *orientation <= 8 ? *orientation : 1;
}

// Most fields are assigned even when the tag is missing, which clears them; the flash and the
// description are touched only when their tag exists.
void readCamera(const Metadata& m, PHAssetRecord& record)
{
    PHAssetExtendedProperties& e = record.extended;
    e.cameraMake = m.text("Exif.Image.Make");
    e.cameraModel = m.text("Exif.Image.Model");
    e.lensMake = m.text("Exif.Photo.LensMake");
    e.lensModel = m.text("Exif.Photo.LensModel");
    e.focalLength = number(m, "Exif.Photo.FocalLength");
    e.focalLengthIn35mm = number(m, "Exif.Photo.FocalLengthIn35mmFilm");
    e.aperture = number(m, "Exif.Photo.FNumber");
    e.exposureTime = number(m, "Exif.Photo.ExposureTime");
    e.exposureBias = number(m, "Exif.Photo.ExposureBiasValue");
    e.iso = integer(m, "Exif.Photo.ISOSpeedRatings");
    if (auto flash = integer(m, "Exif.Photo.Flash"))
        e.flashFired = (*flash & 1) != 0;
    if (auto description = m.text("Exif.Image.ImageDescription"))
        record.assetDescription = description;
}

QString typeIdentifier(const QString& suffix, FileKind kind)
{
    static const QMap<QString, QString> known{{"jpg", "public.jpeg"},  {"jpeg", "public.jpeg"}, {"png", "public.png"},
                                              {"tif", "public.tiff"},  {"tiff", "public.tiff"}, {"heic", "public.heic"},
                                              {"mp4", "public.mpeg-4"}};
    // A missing key gives an empty string, so "mov" ends up as public.movie and "gif" as
    // public.image.
    const QString known_ = known.value(suffix);
    if (!known_.isEmpty())
        return known_;
    return kind == FileKind::Video ? QStringLiteral("public.movie") : QStringLiteral("public.image");
}

// read() compares its problem text with these two constants to tell bad metadata from a bad file,
// so metadataFailure() must return the constants themselves.
const QString kDamagedMetadata = QStringLiteral("its metadata is damaged");
const QString kDamagedXmp = QStringLiteral("its XMP metadata is damaged");

// Why the metadata library refused a file, in words.
QString metadataFailure(const Exiv2::AnyError& error)
{
    switch (error.code()) {
    case Exiv2::kerDataSourceOpenFailed:
    case Exiv2::kerFileOpenFailed:
        return QStringLiteral("the file cannot be opened");
    case Exiv2::kerFileContainsUnknownImageType:
    case Exiv2::kerMemoryContainsUnknownImageType:
    case Exiv2::kerUnsupportedImageType:
    case Exiv2::kerNotAnImage:
    case Exiv2::kerNotAJpeg:
        return QStringLiteral("the file is not an image of a known kind");
    case Exiv2::kerInputDataReadFailed:
    case Exiv2::kerFailedToReadImageData:
    case Exiv2::kerNoImageInInputData:
        return QStringLiteral("the file is damaged or cut short");
    case Exiv2::kerXMPToolkitError:
        return kDamagedXmp;
    // Unlisted codes count as bad metadata only, so if the size cannot be read either, read()
    // reports the decoder's reason instead.
    default:
        return kDamagedMetadata;
    }
}

// Why the image decoder refused a file, in words.
QString imageFailure(const QImageReader& reader)
{
    // The error is set by an earlier attempt to read, so this must be called after reader.size().
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError:
        return QStringLiteral("the file cannot be read");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("the file is not an image of a known kind");
    default:
        return QStringLiteral("the image data is damaged");
    }
}

} // namespace

// Goes by the last extension alone, in any case, and never opens the file: "A.JPG" is an image and
// a name without an extension is unsupported.
FileKind kindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (videoSuffixes().contains(suffix))
        return FileKind::Video;
    if (imageSuffixes().contains(suffix))
        return FileKind::Image;
    return FileKind::Unsupported;
}

bool read(const QString& path, PHAssetRecord& record, QString* error, QStringList* warnings)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("the file does not exist"));
    if (!info.isFile() || !info.isReadable())
        return fail(QStringLiteral("the file cannot be read"));
    const FileKind kind = kindOf(path);
    if (kind == FileKind::Unsupported)
        return fail(QStringLiteral("not a photo or video"));
    if (info.size() == 0)
        return fail(QStringLiteral("the file is empty"));

    // The record is untouched by the refusals above but is filled from here on, so a caller must
    // not use it after a later failure.
    record.originalFilename = info.fileName();
    record.originalPath = info.absoluteFilePath();
    record.fileSize = info.size();
    record.uniformTypeIdentifier = typeIdentifier(info.suffix().toLower(), kind);
    record.mediaType = kind == FileKind::Video ? PHAssetMediaType::Video : PHAssetMediaType::Image;
    record.modificationDate = info.lastModified().toUTC();

    if (kind == FileKind::Video) {
        // Videos stop here: no metadata is read, the modification time stands in for the capture
        // date, and the pixel size is not set.
        record.creationDate = record.modificationDate;
        return true;
    }

    // Declared outside the try block so that its messages can still be read when the warnings are
    // written.
    MetadataLibrary::WarningCapture capture;
    QString metadataProblem;
    QSize stored; // the header's size, in the image's stored orientation
    try {
        const MetadataLibrary::FileAccess access; // until the image is gone: declared before it
        auto image = Exiv2::ImageFactory::open(info.absoluteFilePath().toStdString());
        image->readMetadata();
        // Stored before any tag is interpreted, so an exception further down does not lose the
        // size.
        stored = QSize(image->pixelWidth(), image->pixelHeight());
        const Metadata m{image->exifData(), image->xmpData(), image->iptcData()};
        const auto location = readLocation(m);
        record.location = location;
        // Without a valid position the GPS clock is still read, since it can give the time zone on
        // its own.
        readDate(m, location ? location->timestamp : gpsInstant(m), record);
        record.orientation = readOrientation(m);
        readCamera(m, record);
    } catch (const Exiv2::AnyError& exception) {
        // The exiv2 type must be caught before std::exception, its base class, or the error code
        // would be lost. Fields set before the exception keep their values.
        metadataProblem = metadataFailure(exception);
    } catch (const std::exception&) {
        metadataProblem = kDamagedMetadata;
    }
    if (stored.isEmpty()) {
        // Formats whose header the metadata library does not read, or a file it refused.
        QImageReader reader(path);
        stored = reader.size();
        if (!stored.isValid() || stored.isEmpty()) {
            // The metadata library's reason names the file's trouble better, unless it only saw bad metadata.
            const bool aboutTheFile = !metadataProblem.isEmpty() && metadataProblem != kDamagedMetadata
                && metadataProblem != kDamagedXmp;
            return fail(aboutTheFile ? metadataProblem : imageFailure(reader));
        }
    }
    // Orientations 5 to 8 include a quarter turn, so 4000 by 3000 stored with orientation 6 is
    // recorded as 3000 by 4000.
    const bool turned = record.orientation >= 5;
    record.pixelWidth = turned ? stored.height() : stored.width();
    record.pixelHeight = turned ? stored.width() : stored.height();
    if (!record.creationDate)
        record.creationDate = record.modificationDate;
    if (record.location) // named as a location set in the application is
        record.reverseLocation = PHPlaceNames::forLocation(*record.location);

    // At most one line is added per file, and only on success; the import summary counts these
    // lines as files.
    if (warnings) {
        if (!metadataProblem.isEmpty())
            warnings->append(metadataProblem + QStringLiteral("; imported without it"));
        else if (!capture.messages().isEmpty())
            warnings->append(QStringLiteral("part of its metadata is damaged; the rest was read"));
    }
    return true;
}

} // namespace PhotoMetadataReader
