// What the program reads from the clipboard or a drop, whoever put it there: keywords as text, the naming fields'
// tokens (a property list), a token field's own objects (a data stream), a copied location and the identifiers of
// dragged photos. Whatever the data, each reader gives what it promises or nothing, and what it gives survives
// being shown in its field and copied again.
#include "fuzz/FuzzSupport.h"
#include "library/AssetPasteboard.h"
#include "library/LibraryStrings.h"
#include "naming/views/AssetTokenField.h"
#include "naming/views/AssetTokenFieldController.h"
#include "platform/widgets/TokenField.h"
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/tokenfield/QVTokenField.h"
#include "viewer/CoordinatesPasteboard.h"
#include "viewer/MainViewerStrings.h"

#include <QApplication>
#include <QMimeData>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using FuzzSupport::require;

// The fields and their controllers, made once on the offscreen platform.
struct Fields {
    explicit Fields(QApplication* made) : application(made) { plainField.setMimeType(QStringLiteral("application/x-morvane-tokens")); }

    QApplication* application;
    QVTokenField keywordField;
    KeywordTokenFieldController keywords{&keywordField};
    AssetTokenField namingField;
    AssetTokenFieldController naming{&namingField};
    TokenField plainField;

    static Fields& instance()
    {
        static Fields* fields = [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "pasteboard_fuzzer";
            static char* argv[] = {name, nullptr};
            return new Fields(new QApplication(argc, argv));
        }();
        return *fields;
    }
};

void checkKeywords(Fields& f, const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    const auto titles = f.keywords.readFromMimeData(&f.keywordField, &mime);
    require(titles.has_value(), "text always gives keywords");
    for (const QVariant& title : *titles) {
        const QString t = title.toString();
        require(!t.isEmpty() && t == t.trimmed() && !t.contains(QLatin1Char(',')), "a keyword is trimmed and whole");
    }
}

void checkNamingTokens(Fields& f, const QByteArray& bytes)
{
    QMimeData mime;
    mime.setData(AssetTokenFieldController::itemsPasteboardType(), bytes);
    mime.setData(AssetTokenFieldController::writerPasteboardType(), QByteArray(f.naming.metaObject()->className()));
    const auto objects = f.naming.readFromMimeData(&f.namingField, &mime);
    if (!objects)
        return;
    // The field keeps what it can show (adjacent texts run together, say); that much copies and pastes again.
    f.namingField.setObjectValue(*objects);
    const QVariantList shown = f.namingField.objectValue();
    std::unique_ptr<QMimeData> copied(f.namingField.mimeDataForObjects(shown));
    const auto again = f.naming.readFromMimeData(&f.namingField, copied.get());
    require(again.has_value(), "naming tokens copy and paste again");
    f.namingField.setObjectValue(*again);
    require(f.namingField.objectValue().size() == shown.size(), "naming tokens copy and paste again");
}

void checkPlainTokens(Fields& f, const QByteArray& bytes)
{
    QMimeData mime;
    mime.setData(f.plainField.mimeType(), bytes);
    const auto objects = f.plainField.objectsFromMimeData(&mime);
    if (!objects)
        return;
    f.plainField.setObjectValue(*objects);
    std::unique_ptr<QMimeData> copied(f.plainField.mimeDataForObjects(*objects));
    const auto again = f.plainField.objectsFromMimeData(copied.get());
    require(again && again->size() == objects->size(), "a field's own objects copy and paste again");
}

void checkCoordinate(const QByteArray& bytes)
{
    QMimeData mime;
    mime.setData(QString::fromLatin1(MainViewerStrings::kCoordinatesPasteboardType), bytes);
    const auto found = CoordinatesPasteboard::coordinate(&mime);
    if (!found)
        return;
    require(std::isfinite(found->latitude) && std::fabs(found->latitude) <= 90 && std::isfinite(found->longitude)
                && std::fabs(found->longitude) <= 180,
            "a pasted coordinate is on the globe");
    const auto copied = CoordinatesPasteboard::mimeData(*found);
    const auto again = CoordinatesPasteboard::coordinate(copied.get());
    require(again && again->latitude == found->latitude && again->longitude == found->longitude,
            "a coordinate copies and pastes again");
}

void checkIdentifiers(const QByteArray& bytes)
{
    QMimeData mime;
    mime.setData(LibraryStrings::kAssetPasteboardType, bytes);
    for (const QString& identifier : AssetPasteboard::localIdentifiers(mime))
        require(!identifier.isEmpty() && !identifier.contains(QLatin1Char('\n')), "one identifier a line");
}

} // namespace

void fuzzPasteboard(const std::uint8_t* data, std::size_t size)
{
    Fields& f = Fields::instance();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    checkKeywords(f, QString::fromUtf8(bytes));
    checkNamingTokens(f, bytes);
    checkPlainTokens(f, bytes);
    checkCoordinate(bytes);
    checkIdentifiers(bytes);
}
