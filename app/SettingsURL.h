#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// The answer to a URL of the application's scheme: no error, or an error number and text for the sender.
struct URLEventReply {
    int errorNumber = 0;
    QString errorText;

    bool failed() const { return errorNumber != 0; }
    // One line for the sender to print: "<number> <text>".
    QString line() const;

    static URLEventReply failure(int number, const QString& text) { return {number, text}; }
};

// "morvane://settings?k=<key>&v=<value>": sets or removes one defaults key.
namespace SettingsURL {

inline constexpr int unableToExtractURL = -1700;
inline constexpr int failedToHandle = -1708;
// A longer text is not taken as a URL at all.
inline constexpr int maximumLength = 64 * 1024;

struct Request {
    QString key;
    // None removes the key ("null"); otherwise the object to store.
    std::optional<QVariant> value;
};

// The key and the object the URL asks for; none when the URL is not one this host handles.
std::optional<Request> parse(const QUrl& url);
// The value notation alone: "null", "yes", "no" or the contents of a JSON array. Outer none: not valid JSON.
std::optional<std::optional<QVariant>> parseValue(const QString& value);
// The stored object as the result alert shows it.
QString describe(const QVariant& value);

} // namespace SettingsURL
