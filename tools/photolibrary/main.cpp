// photolibrary: makes, fills and describes photo libraries, and chooses the current one.

#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPhotosPreferences.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"
#include "tools/photolibrary/LibraryReport.h"
#include "tools/photolibrary/PhotoImporter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

const char* const kUsage =
    "usage: photolibrary <command> ...\n"
    "  create LIBRARY                   make a new empty library (LIBRARY ends in .photolibrary)\n"
    "  import LIBRARY PATH... [--copy]  add photos and videos from files and folders (in place unless --copy)\n"
    "  use LIBRARY                      make LIBRARY the current library\n"
    "  demo LIBRARY [--photos N]        make a library of N generated photos (default 200)\n"
    "  info LIBRARY                     show what the library holds\n"
    "  dump LIBRARY                     list every photo, keyword, album and folder\n";

// Exit status 2 marks a wrong command line, while failure() returns 1 for a command that was
// understood but did not succeed.
int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int failure(const QString& message)
{
    std::fprintf(stderr, "photolibrary: %s\n", qPrintable(message));
    return 1;
}

// Writes UTF-8 whatever the locale, and only to standard output; errors go to standard error, so
// redirected reports stay free of them.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

// On failure it has already printed the reason and set the status to return. On success the status
// is left as the caller set it.
PHPhotoLibraryPtr openLibrary(const QString& path, int* status)
{
    QString error;
    auto library = PHPhotoLibrary::open(path, &error);
    if (!library)
        *status = failure(error);
    return library;
}

int runImport(const QStringList& args)
{
    QStringList paths;
    bool copy = false;
    // The first argument is the library, so scanning starts after it. "--copy" may stand anywhere
    // among the paths, and any other argument starting with "--" is refused instead of being taken
    // for a file.
    for (const QString& arg : args.mid(1)) {
        if (arg == QLatin1String("--copy"))
            copy = true;
        else if (arg.startsWith(QLatin1String("--")))
            return usage();
        else
            paths.append(arg);
    }
    if (paths.isEmpty())
        return usage();
    int status = 0;
    auto library = openLibrary(args.first(), &status);
    if (!library)
        return status;
    const PhotoImporter::Result result = PhotoImporter(library, copy).run(paths);
    // A fatal error ends the command before any per-file lines or counts are printed.
    if (!result.fatal.isEmpty())
        return failure(result.fatal);
    for (const QString& failed : result.failures)
        std::fprintf(stderr, "photolibrary: cannot import %s\n", qPrintable(failed));
    for (const QString& warning : result.warnings)
        std::fprintf(stderr, "photolibrary: %s\n", qPrintable(warning));
    // Failures and warnings are added only when there are some, for example "Imported 3 item(s),
    // skipped 1 duplicate(s), 2 file(s) could not be read."
    QString summary = QStringLiteral("Imported %1 item(s), skipped %2 duplicate(s)").arg(result.imported).arg(result.duplicates);
    if (!result.failures.isEmpty())
        summary += QStringLiteral(", %1 file(s) could not be read").arg(result.failures.size());
    if (!result.warnings.isEmpty())
        summary += QStringLiteral(", %1 file(s) with damaged metadata").arg(result.warnings.size());
    print(summary + QStringLiteral(".\n"));
    // One unreadable file is enough for status 1, even though the others were imported; duplicates
    // and damaged metadata do not count as failure.
    return result.failures.isEmpty() ? 0 : 1;
}

int runDemo(const QStringList& args)
{
    int photos = 200;
    for (int i = 1; i < args.size(); ++i) {
        // The option needs a value after it, so a trailing "--photos" falls through to the usage
        // text. The increment below consumes that value, and if the option is repeated the last
        // one wins.
        if (args[i] == QLatin1String("--photos") && i + 1 < args.size()) {
            bool ok = false;
            photos = args[++i].toInt(&ok);
            // Zero is allowed and asks for a library without photos.
            if (!ok || photos < 0 || photos > 1000000)
                return failure(QStringLiteral("--photos needs a number from 0 to 1000000"));
        } else {
            return usage();
        }
    }
    QString error;
    if (!DemoLibraryGenerator::generate(args.first(), photos, &error))
        return failure(error);
    print(QStringLiteral("Made the demo library \"%1\" with %2 photos.\n").arg(QFileInfo(args.first()).absoluteFilePath()).arg(photos));
    return 0;
}

int run(const QStringList& arguments)
{
    // Each command needs at least a library path, so a command alone is refused here. This
    // guarantees that args is not empty, which runImport() and runDemo() rely on when they call
    // args.first().
    if (arguments.size() < 2)
        return usage();
    const QString command = arguments.first();
    const QStringList args = arguments.mid(1);
    if (command == QLatin1String("create")) {
        if (args.size() != 1)
            return usage();
        QString error;
        auto library = PHPhotoLibrary::create(args.first(), &error);
        if (!library)
            return failure(error);
        print(QStringLiteral("Made the library \"%1\".\n").arg(library->path()));
        return 0;
    }
    if (command == QLatin1String("import"))
        return runImport(args);
    if (command == QLatin1String("demo"))
        return runDemo(args);
    // These three take exactly one argument and need an existing library, so they share the check
    // and the opening.
    if (command == QLatin1String("use") || command == QLatin1String("info") || command == QLatin1String("dump")) {
        if (args.size() != 1)
            return usage();
        int status = 0;
        auto library = openLibrary(args.first(), &status);
        if (!library)
            return status;
        if (command == QLatin1String("info")) {
            print(LibraryReport::info(library));
        } else if (command == QLatin1String("dump")) {
            print(LibraryReport::dump(library));
        } else {
            QString error;
            // Uses the path the opened library reports, not the one typed, and only after opening
            // has succeeded, so a path that cannot be opened never becomes current.
            if (!PHPhotosPreferences::setCurrentLibrary(library->path(), &error))
                return failure(error);
            print(QStringLiteral("\"%1\" is now the current library.\n").arg(library->path()));
        }
        return 0;
    }
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before arguments() is called. The first entry, the
    // program's name, is dropped so that run() starts at the command.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("photolibrary"));
    return run(QCoreApplication::arguments().mid(1));
}
