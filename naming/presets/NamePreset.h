#pragma once

#include "naming/NameFormat.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

// One piece of a stored name format: literal text (`value`, whatever `name` holds), else a token of the kind named
// `name` with its `option`; a piece with neither is empty and disappears when the format is read.
struct NamePresetFormat {
    std::optional<QString> name;
    std::optional<QString> option;
    std::optional<QString> value;

    bool operator==(const NamePresetFormat&) const = default;

    // The keyed form: the present fields under "name", "option" and "value".
    QVariantMap toPropertyList() const;
    // A dictionary whose present keys hold texts; none (and why) otherwise.
    static std::optional<NamePresetFormat> fromPropertyList(const QVariant& value, QString* error = nullptr);
    // The pasteboard form under "Morvane.NamePresetFormat"; reading never fails (an empty piece instead).
    static QString pasteboardType();
    static NamePresetFormat fromPasteboard(const QString& type, const QVariant& propertyList);
};

using NamePresetFormats = std::vector<NamePresetFormat>;

// A stored, named title format with the custom text and counter start that go with it. Shared by reference: the
// store, the editor and a text-token task may hold the same preset; two presets are matched by their uuid.
class NamePreset {
public:
    // A fresh uuid, every other field absent.
    NamePreset();
    explicit NamePreset(QString uuid);

    const QString& uuid() const { return m_uuid; }
    std::optional<QString> name;
    std::optional<QString> customString;
    std::optional<NamePresetFormats> format;
    std::optional<qint64> counterStart;

    // A new preset (fresh uuid) with the same values; its format pieces are its own.
    std::shared_ptr<NamePreset> copy() const;
    // The same preset (same uuid) as a separate object, for editing that may be thrown away.
    std::shared_ptr<NamePreset> clone() const;

    // The format in the token-field form (texts and {"token", "option"} dictionaries), and writing it back.
    QVariantList formatTokens() const;
    void setFormatTokens(const QVariantList& tokenFieldForm);

    // One piece per object, in order: a text is literal, a token dictionary or token object a token piece,
    // anything else an empty piece.
    static NamePresetFormats formatRecords(const std::optional<QVariantList>& objects);
    static NamePresetFormats formatRecords(const NameFormat& format);
    // Texts and new tokens; pieces naming no registered kind, and empty ones, are dropped.
    static NameFormat formatTokenObjects(const std::optional<NamePresetFormats>& pieces);

    // The keyed form: "uuid" always, the other fields when present.
    QVariantMap toPropertyList() const;
    // "uuid" is required; a value of the wrong type fails the whole preset.
    static std::shared_ptr<NamePreset> fromPropertyList(const QVariant& value, QString* error = nullptr);

private:
    QString m_uuid;
};

using NamePresetPtr = std::shared_ptr<NamePreset>;
using NamePresetList = QList<NamePresetPtr>;
Q_DECLARE_METATYPE(NamePresetPtr)

// The root record of "NamePresets.plist": the presets in menu order and the version of the preset set.
struct NamePresetStore {
    std::optional<NamePresetList> presets;
    qint64 version = 0;

    QVariantMap toPropertyList() const;
    // "version" is required; one undecodable preset fails the whole store.
    static std::optional<NamePresetStore> fromPropertyList(const QVariant& value, QString* error = nullptr);
};
