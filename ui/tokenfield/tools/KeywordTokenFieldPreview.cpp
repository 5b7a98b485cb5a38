// Shows the keyword token field editing two photos of a throwaway library: one photo carries Beach, Family and
// Sunset, the other Beach and Summer, so Beach is a plain token and the others are faded.
// morvane-keyword-field-preview [--type TEXT] [--select-last] [--screenshot FILE]: types TEXT into the field (its
// completion list opens), selects the last token, and with a file saves a picture of the screen there and quits.
// Settings and the library live in a temporary folder; the user's own are never touched.
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/tokenfield/QVTokenField.h"

#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "platform/testing/PrivateHome.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

AssetList makePhotos(const QString& folder)
{
    const QString path = folder + QStringLiteral("/Preview.photolibrary");
    PHPhotoLibrary::create(path);
    PHPhotosPreferences::setCurrentLibrary(path);
    PHLibraryBuilder builder(PhotoLibraryManager::photoLibrary());
    QMap<QString, QString> keywords;
    for (const char* title : {"Beach", "Family", "Sunset", "Summer", "Sunrise", "Sunday walk", "sunflower"})
        keywords.insert(QLatin1String(title), builder.addKeyword(QLatin1String(title)));
    const QList<QStringList> photos = {{"Beach", "Family", "Sunset"}, {"Beach", "Summer"}};
    QStringList ids;
    for (const QStringList& titles : photos) {
        PHAssetRecord record;
        record.originalPath = QStringLiteral("/nonexistent/preview%1.jpg").arg(ids.size());
        const PHAssetPtr photo = builder.addAsset(record);
        QStringList keywordIds;
        for (const QString& title : titles)
            keywordIds.append(keywords.value(title));
        builder.addKeywordsToAsset(photo->localIdentifier(), keywordIds);
        ids.append(photo->localIdentifier());
    }
    builder.commit();
    return PhotoLibraryManager::fetchAssetsByLocalIdentifier(ids);
}

} // namespace

int main(int argc, char** argv)
{
    const PrivateHome home;
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    auto option = [&](const QString& name) {
        const int at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const QString typed = option(QStringLiteral("--type"));
    const QString shot = option(QStringLiteral("--screenshot"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Keyword token field"));
    auto* form = new QFormLayout(&window);
    auto* field = new QVTokenField;
    auto* title = new QLineEdit(QStringLiteral("Two photos"));
    form->addRow(QStringLiteral("Title"), title);
    form->addRow(QStringLiteral("Keywords"), field);
    KeywordTokenFieldController controller(field);
    controller.setAssets(makePhotos(home.path()));
    window.resize(420, 140);
    window.move(40, 40);
    window.show();
    window.activateWindow();
    field->setFocus(Qt::TabFocusReason);
    // Once the field has focus (which puts the caret after the last token).
    QTimer::singleShot(200, field, [&] {
        if (arguments.contains(QStringLiteral("--select-last")))
            field->setSelection(field->length() - 1, field->length());
        if (!typed.isEmpty())
            QTest::keyClicks(field, typed);
    });
    if (shot.isEmpty())
        return app.exec();
    QTimer::singleShot(800, &window, [&] {
        window.screen()->grabWindow(0).copy(0, 0, 520, 400).save(shot);
        app.quit();
    });
    return app.exec();
}
