#pragma once

// How Google Test shows the Qt values the tests compare, so that a failure reads as text rather than as bytes.
// A test source that compares Qt values includes it (directly or through its folder's test support header), before
// its first comparison.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QVariant>

#include <ostream>

namespace QtPrintersDetail {
template <typename T>
void printDebug(const T& value, std::ostream* out)
{
    QString text;
    QDebug(&text).nospace() << value;
    *out << text.toStdString();
}
} // namespace QtPrintersDetail

inline void PrintTo(const QString& value, std::ostream* out)
{
    QtPrintersDetail::printDebug(value, out);   // quoted, with control characters escaped
}
inline void PrintTo(const QStringList& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QByteArray& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QVariant& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QUrl& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QPoint& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QPointF& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QSize& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QSizeF& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QRect& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QRectF& value, std::ostream* out) { QtPrintersDetail::printDebug(value, out); }
inline void PrintTo(const QDate& value, std::ostream* out) { *out << value.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QTime& value, std::ostream* out) { *out << value.toString(Qt::ISODateWithMs).toStdString(); }

// With its offset and zone, so that two instants that print alike still show why they differ.
inline void PrintTo(const QDateTime& value, std::ostream* out)
{
    if (!value.isValid()) {
        *out << "QDateTime(invalid)";
        return;
    }
    *out << value.toString(Qt::ISODateWithMs).toStdString() << " (" << value.timeZoneAbbreviation().toStdString()
         << ", " << value.toMSecsSinceEpoch() << " ms since 1970)";
}
