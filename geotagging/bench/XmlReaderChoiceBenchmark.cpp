// The reader's XML layer was chosen by measuring: both candidates scan the generated log with namespace
// processing, report every element with its local name and namespace, and gather each element's text, which is
// the work the reader asks of them.
#include "geotagging/bench/GPXBenchFile.h"

#include <QFile>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstring>
#include <string>

namespace {

struct ExpatScan {
    std::string text;
    long long elements = 0;
    long long textBytes = 0;
};

// The name arrives as namespace URI, separator and local name, so the last '\x01' marks where the
// local name begins; strrchr gives null for an element without a namespace. Nothing uses the
// result, so DoNotOptimize keeps the search in the measured work.
void XMLCALL expatStart(void* data, const XML_Char* name, const XML_Char**)
{
    auto* scan = static_cast<ExpatScan*>(data);
    const char* local = std::strrchr(name, '\x01');
    benchmark::DoNotOptimize(local);
    // Clearing at each start tag means a parent's end counts only what came since its last child
    // began: an element holding xy, a child with z, then w adds 1 at the child's end and 2 (zw) at
    // its own. The Qt scan below follows the same rule.
    scan->text.clear();
    ++scan->elements;
}

void XMLCALL expatEnd(void* data, const XML_Char*)
{
    auto* scan = static_cast<ExpatScan*>(data);
    scan->textBytes += static_cast<long long>(scan->text.size());
}

void XMLCALL expatText(void* data, const XML_Char* text, int length)
{
    // Expat may hand over one text in several pieces, none null-terminated, so each is appended by
    // its length.
    static_cast<ExpatScan*>(data)->text.append(text, static_cast<std::size_t>(length));
}

void BM_XmlScan_Expat(benchmark::State& state)
{
    const QString path = benchGPXPath(state.range(0));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        ExpatScan scan;
        XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
        XML_SetUserData(parser, &scan);
        XML_SetElementHandler(parser, expatStart, expatEnd);
        XML_SetCharacterDataHandler(parser, expatText);
        for (;;) {
            void* buffer = XML_GetBuffer(parser, 65536);
            const qint64 length = file.read(static_cast<char*>(buffer), 65536);
            // A read of zero bytes is still passed on, as the final piece that lets expat finish
            // the document; the loop ends after it or on a parse error.
            if (XML_ParseBuffer(parser, static_cast<int>(length), length == 0) != XML_STATUS_OK || length == 0)
                break;
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(scan.textBytes);
        state.counters["elements"] = double(scan.elements);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_XmlScan_Expat)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_XmlScan_QXmlStreamReader(benchmark::State& state)
{
    const QString path = benchGPXPath(state.range(0));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&file);
        reader.setNamespaceProcessing(true);
        QString text;
        long long elements = 0, textBytes = 0;
        // atEnd() also turns true after an XML error, so a malformed file ends the loop.
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                benchmark::DoNotOptimize(reader.name().size() + reader.namespaceUri().size());
                text.clear();
                ++elements;
                break;
            case QXmlStreamReader::Characters:
                text.append(reader.text());
                break;
            case QXmlStreamReader::EndElement:
                // This length is in UTF-16 units while the expat scan counts UTF-8 bytes, so the
                // two totals agree only for ASCII text.
                textBytes += text.size();
                break;
            default:
                break;
            }
        }
        benchmark::DoNotOptimize(textBytes);
        state.counters["elements"] = double(elements);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_XmlScan_QXmlStreamReader)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
