/*
 * Builds a new title by plain text replacement in the photo's current title or file name.
 * newTitle() and writesTitle() both start from currentTitle(), so a title counts as changed only
 * against the text the replacement began with. The settings go to JSON and back.
 */
#include "naming/tasks/FindReplaceStringTask.h"

namespace {

// These keys are part of the saved form: after a rename, fromJson() would reject JSON saved
// earlier.
const QString kFindString = QStringLiteral("findString");
const QString kReplaceString = QStringLiteral("replaceString");
const QString kMatchCase = QStringLiteral("matchCase");

} // namespace

FindReplaceStringTask::FindReplaceStringTask(QObject* parent) : QObject(parent) { }

// The signal is sent on each call, even when the text is the same; the other two setters do
// likewise.
void FindReplaceStringTask::setFindString(const QString& text)
{
    m_findString = text;
    emit findStringChanged();
}

void FindReplaceStringTask::setReplaceString(const QString& text)
{
    m_replaceString = text;
    emit replaceStringChanged();
}

void FindReplaceStringTask::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    emit matchCaseChanged();
}

std::optional<QString> FindReplaceStringTask::currentTitle(const TokenAsset& asset)
{
    // Only an absent title falls back to the file name; an empty one is returned as it is.
    if (std::optional<QString> title = asset.title())
        return title;
    return asset.originalFilename();
}

std::optional<QString> FindReplaceStringTask::newTitle(const TokenAsset& asset) const
{
    std::optional<QString> title = currentTitle(asset);
    // An empty find text would be found between every two characters.
    if (!title || m_findString.isEmpty())
        return title;
    // The find text is taken literally, not as a pattern. Replacing "img" with "x" in "IMG_img"
    // gives "x_x" when case is ignored and "IMG_x" when it counts.
    return title->replace(m_findString, m_replaceString, m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

AssetContext FindReplaceStringTask::makeContext(TokenAssetPtr asset, std::optional<QVariantMap> metadata,
                                                qint64 index, qint64 count, RunningContextPtr runningContext) const
{
    // string() uses nothing from the context but the photo, so metadata and position do not affect
    // the title.
    return AssetContext(std::move(asset), std::move(metadata), index, count, 0, std::nullopt,
                        std::move(runningContext));
}

std::optional<QString> FindReplaceStringTask::string(const AssetContext& context) const
{
    return context.asset() ? newTitle(*context.asset()) : std::nullopt;
}

// For an untitled photo with the file name "IMG_1", a search without a match yields "IMG_1" again,
// which equals the starting text, so it is not written.
bool FindReplaceStringTask::writesTitle(const TokenAsset& asset, const QString& title) const
{
    return title != currentTitle(asset).value_or(QString());
}

QJsonObject FindReplaceStringTask::toJson() const
{
    return QJsonObject{{kFindString, m_findString}, {kReplaceString, m_replaceString}, {kMatchCase, m_matchCase}};
}

std::unique_ptr<FindReplaceStringTask> FindReplaceStringTask::fromJson(const QJsonObject& json)
{
    const QJsonValue find = json.value(kFindString);
    const QJsonValue replace = json.value(kReplaceString);
    const QJsonValue matchCase = json.value(kMatchCase);
    // A missing key gives an undefined value, which fails these checks just as a wrong type does.
    if (!find.isString() || !replace.isString() || !matchCase.isBool())
        return nullptr;
    auto task = std::make_unique<FindReplaceStringTask>();
    task->m_findString = find.toString();
    task->m_replaceString = replace.toString();
    task->m_matchCase = matchCase.toBool();
    return task;
}
