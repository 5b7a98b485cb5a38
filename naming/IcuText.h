#pragma once

#include <QString>

#include <unicode/unistr.h>

// Both sides are UTF-16, so these are plain copies.
namespace IcuText {

inline icu::UnicodeString fromQString(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

inline QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace IcuText
