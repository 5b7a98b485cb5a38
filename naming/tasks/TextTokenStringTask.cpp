/*
 * Builds titles from a format of texts and tokens, and converts the task to and from JSON. The
 * setters, applyPreset and setNilValueForKey share one rule: an edit drops the preset link before
 * its signal goes out. For each photo, makeContext packs the task's counter start and custom text
 * with the photo, and string evaluates the format against that context. Decoding checks each value
 * and gives a task only when all of them are usable.
 */
#include "naming/tasks/TextTokenStringTask.h"

#include "naming/AssetTokenFactory.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace {

const QString kFormat = QStringLiteral("format");
const QString kCustomString = QStringLiteral("customString");
const QString kCounterStartValue = QStringLiteral("counterStartValue");
const QString kNamePreset = QStringLiteral("namePreset");

// JSON numbers are read as doubles, so whole values have to be picked out: 5 is accepted, while
// 1.5, "5" and null give none.
std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound lies just under 2^53, about 9.007e15, up to which a double holds every integer
    // exactly, so the cast below neither rounds nor overflows. NaN fails the first comparison and
    // infinity the second.
    if (number != std::floor(number) || std::abs(number) >= 9.0e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace

TextTokenStringTask::TextTokenStringTask(QObject* parent) : QObject(parent) { }

void TextTokenStringTask::setFormat(NameFormat format)
{
    m_format = std::move(format);
    // Cleared before the signal, so a slot that reads namePreset already sees the task as edited.
    m_namePreset.reset();
    emit formatChanged();
}

void TextTokenStringTask::setCustomString(const QString& customString)
{
    m_customString = customString;
    m_namePreset.reset();
    emit customStringChanged();
}

void TextTokenStringTask::setCounterStartValue(qint64 value)
{
    m_counterStartValue = value;
    m_namePreset.reset();
    emit counterStartValueChanged();
}

void TextTokenStringTask::applyPreset(const NamePresetPtr& preset)
{
    if (!preset)
        return;
    // Using the setters makes all three signals go out, even for values that stay the same. Slots
    // run by them still see no preset, and setting the link afterwards emits nothing.
    setFormat(NamePreset::formatTokenObjects(preset->format));
    setCustomString(preset->customString.value_or(QString()));
    setCounterStartValue(preset->counterStart.value_or(1));
    // Last, as each setter above clears the link.
    m_namePreset = preset;
}

void TextTokenStringTask::setNilValueForKey(const QString& key)
{
    if (key == kCounterStartValue)
        setCounterStartValue(0);
}

AssetContext TextTokenStringTask::makeContext(TokenAssetPtr asset, std::optional<QVariantMap> metadata, qint64 index,
                                              qint64 count, RunningContextPtr runningContext) const
{
    return AssetContext(std::move(asset), std::move(metadata), index, count, m_counterStartValue, m_customString,
                        std::move(runningContext));
}

std::optional<QString> TextTokenStringTask::string(const AssetContext& context) const
{
    return AssetTokenFactory::evaluateTokens(context, m_format);
}

QJsonObject TextTokenStringTask::toJson() const
{
    QJsonArray pieces;
    for (const NamePresetFormat& piece : NamePreset::formatRecords(m_format))
        pieces.append(QJsonObject::fromVariantMap(piece.toPropertyList()));
    return QJsonObject{
        {kFormat, pieces},
        {kCustomString, m_customString},
        {kCounterStartValue, double(m_counterStartValue)},
        {kNamePreset, m_namePreset ? QJsonValue(QJsonObject::fromVariantMap(m_namePreset->toPropertyList()))
                                   : QJsonValue(QJsonValue::Null)},
    };
}

std::unique_ptr<TextTokenStringTask> TextTokenStringTask::fromJson(const QJsonObject& json)
{
    // A missing key is told apart from an explicit null: the format and the preset may be null,
    // but they may not be absent.
    if (!json.contains(kFormat) || !json.contains(kCustomString) || !json.contains(kCounterStartValue)
        || !json.contains(kNamePreset))
        return nullptr;
    auto task = std::make_unique<TextTokenStringTask>();
    const QJsonValue format = json.value(kFormat);
    if (format.isArray()) {
        NamePresetFormats pieces;
        for (const QJsonValue& element : format.toArray()) {
            std::optional<NamePresetFormat> piece = NamePresetFormat::fromPropertyList(element.toVariant());
            if (!piece)
                return nullptr;
            pieces.push_back(std::move(*piece));
        }
        // Pieces that decode but name an unknown token kind are dropped here, so the task's format
        // can be shorter than the stored array.
        task->m_format = NamePreset::formatTokenObjects(pieces);
    } else if (!format.isNull()) {
        // A null format falls past both branches and leaves the new task's format empty; a string
        // or number is refused.
        return nullptr;
    }
    const QJsonValue customString = json.value(kCustomString);
    const std::optional<qint64> counterStart = jsonInteger(json.value(kCounterStartValue));
    if (!customString.isString() || !counterStart)
        return nullptr;
    task->m_customString = customString.toString();
    task->m_counterStartValue = *counterStart;
    const QJsonValue preset = json.value(kNamePreset);
    if (preset.isObject()) {
        task->m_namePreset = NamePreset::fromPropertyList(preset.toObject().toVariantMap());
        if (!task->m_namePreset)
            return nullptr;
    } else if (!preset.isNull()) {
        return nullptr;
    }
    return task;
}

QString CounterStartValueNumberFormatter::stringForObjectValue(const std::optional<qint64>& value)
{
    return QLocale().toString(value.value_or(0));
}
