#include "geotagging/fuzz/GPXReaderFuzzEntry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Every input in the corpus runs through the reader as the fuzz target runs it; a crash or a broken invariant
// fails the test.
TEST(GPXReaderCorpus, EveryInputReadsSafely)
{
    const QDir corpus(QStringLiteral(MORVANE_GPX_CORPUS));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(name.toStdString());
        testing::internal::CaptureStdout();
        fuzzGPXReader(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
        testing::internal::GetCapturedStdout();
    }
}
