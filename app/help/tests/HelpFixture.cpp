/*
 * Builds a small help folder in a temporary directory: an index with nested topics and a page with
 * a single section. The constructor nests the records made by entry and saves them through write,
 * which tests can call again to replace the index with other bytes.
 */
#include "app/help/tests/HelpFixture.h"

#include "platform/plist/PropertyList.h"

#include <QFile>

namespace {

QVariantMap entry(const QString& anchor, const QString& name, const QVariantList& items = {}, const QString& words = {})
{
    // Anchor and items are present in each record, while an empty name or empty search words leave
    // their key out, so "nameless" has no name key at all.
    QVariantMap map{{QStringLiteral("anchor"), anchor}, {QStringLiteral("items"), items}};
    if (!name.isEmpty())
        map.insert(QStringLiteral("name"), name);
    if (!words.isEmpty())
        map.insert(QStringLiteral("searchIndex"), words);
    return map;
}

} // namespace

HelpFolder::HelpFolder()
{
    const QVariantList top{
        entry(QStringLiteral("alpha"), QStringLiteral("Alpha"),
              {entry(QStringLiteral("alpha-one"), QStringLiteral("Alpha One"),
                     {entry(QStringLiteral("deep"), QStringLiteral("Deep Topic")),
                      entry(QStringLiteral("dup"), QStringLiteral("Duplicate Deep"))}),
               entry(QStringLiteral("nameless"), QString(), {entry(QStringLiteral("below"), QStringLiteral("Below Nameless"))})},
              QStringLiteral("zebra")),
        entry(QStringLiteral("beta"), QStringLiteral("Beta"), {entry(QStringLiteral("dup"), QStringLiteral("Duplicate Shallow"))}),
        entry(QStringLiteral("gamma"), QStringLiteral("Gamma")),
    };
    write(PropertyList::toData(QVariantMap{{QStringLiteral("items"), top}}));
    QFile page(dir.path() + QStringLiteral("/help_mac.html"));
    if (page.open(QIODevice::WriteOnly))
        page.write("<html><body><section id=\"alpha\">Alpha</section></body></html>");
}

// Truncating leaves nothing of a longer earlier index behind; empty bytes give an empty file.
void HelpFolder::write(const QByteArray& index) const
{
    QFile file(dir.path() + QStringLiteral("/help_mac.plist"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(index);
}
