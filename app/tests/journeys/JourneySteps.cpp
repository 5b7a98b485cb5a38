/*
 * Builds the steps that journeys put in their tables, each with a name, an act that plays user
 * input through the driver, and a check that returns an empty string once the wanted state is
 * seen. The runner calls the act once and then repeats the check until it is empty or the wait
 * gives up, so a check has to bear being run many times. Steps share data only through the memo:
 * the title steps read "selected" and "original", and the journey must have stored both before the
 * sheet writes anything. Their order is fixed: open the sheet, enter the format, press OK, undo.
 */
#include "app/tests/journeys/JourneySteps.h"

#include "app/tests/journeys/JourneyDriver.h"

#include "library/PhotoLibraryManager.h"
#include "ui/window/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>

namespace {

// The sidebar lists the demo library's albums, in folders too.
QString sidebarShowsDemoAlbums(JourneyDriver& d, JourneyMemo&)
{
    for (const char* title : {"Europe", "Asia", "North", "Best of", "Newest first"})
        if (!d.sidebarRow(QString::fromLatin1(title)).isValid())
            return QStringLiteral("no sidebar row \"%1\"").arg(QString::fromLatin1(title));
    return {};
}

} // namespace

QString differs(const QString& what, const QVariant& seen, const QVariant& wanted)
{
    return seen == wanted ? QString() : QStringLiteral("%1 is \"%2\", not \"%3\"").arg(what, seen.toString(), wanted.toString());
}

// Only the first session of a journey runs this as its opening step. A session after a restart
// begins at the restart step, so the agreement must be closed here.
JourneyStep start()
{
    return {QStringLiteral("start: the license agreement shows once; closed, the sidebar shows the demo albums"),
            [](JourneyDriver& d, JourneyMemo&) { d.closeWindow(d.topLevel(QStringLiteral("QVAboutWindowController"))); },
            [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                if (QApplication::activeWindow() != d.window())
                    return QStringLiteral("the main window is not the active one");
                return sidebarShowsDemoAlbums(d, memo);
            }};
}

// The title is captured by value because the step is kept in the table of journeys long after this
// call has returned.
JourneyStep chooseAlbum(const QString& title)
{
    return {QStringLiteral("choose the album %1").arg(title),
            [title](JourneyDriver& d, JourneyMemo&) { d.clickSidebarRow(title); },
            [title](JourneyDriver& d, JourneyMemo&) -> QString {
                // The expected photos come from the library and not from the grid, so the grid is
                // measured against a separate source. An empty album and an unknown title give the
                // same message.
                const AssetList photos = d.albumPhotos(title);
                if (photos.empty())
                    return QStringLiteral("the library has no album \"%1\"").arg(title);
                if (QString seen = differs(QStringLiteral("the header's title"), d.headerTitle(), title); !seen.isEmpty())
                    return seen;
                QAbstractItemView* grid = d.grid();
                if (!grid)
                    return QStringLiteral("no grid");
                if (QString seen = differs(QStringLiteral("the grid's photo count"), grid->model()->rowCount(), int(photos.size()));
                    !seen.isEmpty())
                    return seen;
                // An equal count does not prove the switch, since the album shown before may hold
                // as many photos. The identifier of the first photo settles it.
                if (d.shownPhotos({0}).empty() || d.shownPhotos({0}).front()->localIdentifier() != photos.front()->localIdentifier())
                    return QStringLiteral("the grid does not begin with the album's first photo");
                return differs(QStringLiteral("the header's count"), d.headerSubtitle(), QStringLiteral("%1 items").arg(photos.size()));
            }};
}

// The photos at those rows of the grid, by identifier, for a later step (also after a restart).
QStringList identifiers(const AssetList& photos)
{
    // Order is kept: later steps compare these lists position by position.
    QStringList ids;
    for (const PHAssetPtr& photo : photos)
        ids.append(photo->localIdentifier());
    return ids;
}

// The rows must not be empty and must be in the order in which selectedRows() reports them,
// because the check compares the two vectors element by element.
JourneyStep selectRows(std::vector<int> rows)
{
    return {QStringLiteral("select %1 photos in the grid").arg(rows.size()),
            [rows](JourneyDriver& d, JourneyMemo& memo) {
                // The plain click replaces an earlier selection; the Ctrl-clicks then add to it.
                d.clickRow(d.grid(), rows.front());
                for (size_t i = 1; i < rows.size(); ++i)
                    d.clickRow(d.grid(), rows[i], Qt::ControlModifier);
                memo[QStringLiteral("selected")] = identifiers(d.shownPhotos(rows));
            },
            [rows](JourneyDriver& d, JourneyMemo&) -> QString {
                if (d.selectedRows(d.grid()) != rows)
                    return QStringLiteral("the grid selects %1 photos").arg(d.selectedRows(d.grid()).size());
                return {};
            }};
}

// The photos are fetched again at each call, so a repeated check sees the library as it is now and
// not as it was when the identifiers were stored.
AssetList memoPhotos(const JourneyMemo& memo, const QString& key)
{
    return PhotoLibraryManager::fetchAssetsByLocalIdentifier(memo.value(key).toStringList());
}

QDialog* titleSheet(JourneyDriver& d)
{
    return qobject_cast<QDialog*>(d.widget(QStringLiteral("RenameSheet"), d.window()));
}

QStringList titlesOf(const JourneyMemo& memo, const QString& key)
{
    // An untitled photo adds an empty string instead of being left out, so title i still belongs
    // to photo i: "A", no title, "C" gives three entries.
    QStringList titles;
    for (const PHAssetPtr& photo : memoPhotos(memo, key))
        titles.append(photo->title().value_or(QString()));
    return titles;
}


JourneyStep openTitleSheet()
{
    return {QStringLiteral("Ctrl+Shift+R opens the title sheet"),
            [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "renameAssets:", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); },
            [](JourneyDriver& d, JourneyMemo&) -> QString {
                return titleSheet(d) ? QString() : QStringLiteral("no title sheet");
            }};
}

// What the sheet's sample shows for the first photo with the format [title, " - ", counter "000"].
QString expectNumberedSample(JourneyDriver& d, const JourneyMemo& memo)
{
    auto* sample = d.find<QLabel>(QStringLiteral("modifiedSampleLabel"), titleSheet(d));
    // With "Harbour" as the first original title the sample must read "Harbour - 001"; an untitled
    // first photo gives " - 001".
    return differs(QStringLiteral("the sample"), sample ? sample->text() : QString(),
                   memo.value(QStringLiteral("original")).toStringList().value(0) + QStringLiteral(" - 001"));
}

JourneyStep enterTitleAndCounterFormat()
{
    return {QStringLiteral("the format: title, \" - \", counter"),
            [](JourneyDriver& d, JourneyMemo&) {
                QDialog* sheet = titleSheet(d);
                QWidget* field = d.widget(QStringLiteral("tokenField"), sheet);
                auto* insert = d.find<QWidget>(QStringLiteral("tokenActionButton"), sheet);
                // Nothing is typed when a control is missing; the check on the sample then reports
                // the failure.
                if (!field || !insert)
                    return;
                // The click lands 4 pixels inside the right edge at half height, (296, 12) in a
                // field of 300 by 24. The three insertions that follow build the format from left
                // to right, so their order is the order within the titles.
                d.click(field, QPoint(field->width() - 4, field->height() / 2));
                d.chooseFromMenu(insert, insert->rect().center(), QStringLiteral("Current Title"));
                d.type(field, QStringLiteral(" - "));
                d.chooseFromMenu(insert, insert->rect().center(), QStringLiteral("Counter"));
            },
            expectNumberedSample};
}

// The count serves only the step's name; the number of titles checked follows from "original".
JourneyStep okWritesNumberedTitles(int count)
{
    return {QStringLiteral("OK writes the %1 titles").arg(count),
            [](JourneyDriver& d, JourneyMemo&) {
                if (auto* ok = d.find<QWidget>(QStringLiteral("okButton"), titleSheet(d)))
                    d.click(ok, ok->rect().center());
            },
            [](JourneyDriver& d, JourneyMemo& memo) -> QString {
                if (d.isShown(QStringLiteral("RenameSheet")))
                    return QStringLiteral("the sheet is still open");
                QStringList wanted;
                const QStringList original = memo.value(QStringLiteral("original")).toStringList();
                // The counter starts at 1 and is padded to three digits: index 0 gives " - 001",
                // index 9 gives " - 010".
                for (int i = 0; i < original.size(); ++i)
                    wanted.append(original.at(i) + QStringLiteral(" - %1").arg(i + 1, 3, 10, QLatin1Char('0')));
                return differs(QStringLiteral("the titles"), titlesOf(memo, QStringLiteral("selected")).join(QStringLiteral(" | ")),
                               wanted.join(QStringLiteral(" | ")));
            }};
}

// A single undo command must bring back all the titles, so the batch has to count as one change. A
// photo without a title and one with an empty title compare as equal here.
JourneyStep undoRestoresTitles(int count)
{
    return {QStringLiteral("Ctrl+Z restores all %1").arg(count),
            [](JourneyDriver& d, JourneyMemo&) { d.command(d.grid(), "undo:", Qt::Key_Z, Qt::ControlModifier); },
            [](JourneyDriver&, JourneyMemo& memo) -> QString {
                return differs(QStringLiteral("the titles"), titlesOf(memo, QStringLiteral("selected")).join(QStringLiteral(" | ")),
                               memo.value(QStringLiteral("original")).toStringList().join(QStringLiteral(" | ")));
            }};
}
