#pragma once

#include "naming/presets/NamePreset.h"
#include "naming/tasks/StringTask.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

// Titles from a format of literal texts and tokens, with the custom text the custom-text token yields and the first
// counter value. `namePreset` is the preset the task was last loaded from, for as long as it is not edited: every
// write of the format, the custom text or the counter start clears it.
class TextTokenStringTask : public QObject, public StringTask {
    Q_OBJECT
public:
    explicit TextTokenStringTask(QObject* parent = nullptr);

    const NameFormat& format() const { return m_format; }
    void setFormat(NameFormat format);
    const QString& customString() const { return m_customString; }
    void setCustomString(const QString& customString);
    qint64 counterStartValue() const { return m_counterStartValue; }
    void setCounterStartValue(qint64 value);
    const NamePresetPtr& namePreset() const { return m_namePreset; }

    // Format, custom text ("" when none) and counter start (1 when none) from the preset, then the link to it.
    void applyPreset(const NamePresetPtr& preset);
    // A control that writes no value into the counter start sets it to 0.
    void setNilValueForKey(const QString& key);

    AssetContext makeContext(TokenAssetPtr asset, std::optional<QVariantMap> metadata, qint64 index, qint64 count,
                             RunningContextPtr runningContext) const override;
    std::optional<QString> string(const AssetContext& context) const override;

    // All four keys always; "namePreset" null without a preset.
    QJsonObject toJson() const;
    // A missing key, a value of the wrong type or an undecodable preset fails the whole task (null).
    static std::unique_ptr<TextTokenStringTask> fromJson(const QJsonObject& json);

signals:
    void formatChanged();
    void customStringChanged();
    void counterStartValueChanged();

private:
    NameFormat m_format;
    QString m_customString;
    qint64 m_counterStartValue = 1;
    NamePresetPtr m_namePreset;
};

// The text of the counter-start field: no value shows as 0.
namespace CounterStartValueNumberFormatter {
QString stringForObjectValue(const std::optional<qint64>& value);
}
