/*
 * Walks a format element by element in either direction: texts pass through unchanged, tokens
 * become dictionaries and dictionaries become tokens. Order is kept, but skipped elements leave no
 * gap, so the result can be shorter than the input. The static helpers go through the same virtual
 * methods, so both ways in filter alike.
 */
#include "naming/TextTokenFormatTransformer.h"

#include "naming/AssetTokenFactory.h"
#include "naming/NamingStrings.h"

namespace {

// QVariant treats a QStringList as a type of its own, so a format made only of texts can arrive as
// one; toList() later turns it into text variants.
bool isArray(const QVariant& value)
{
    return value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList;
}

QVariantMap tokenDictionary(const AssetToken& token)
{
    QVariantMap dictionary{{QString::fromLatin1(NamingStrings::tokenKey), token.name()}};
    // Without an option the key is left out, which keeps "no option" apart from an empty option
    // when the dictionary is read back.
    if (const auto option = token.option())
        dictionary.insert(QString::fromLatin1(NamingStrings::optionKey), *option);
    return dictionary;
}

// A token for a dictionary of texts holding "token" whose kind is registered; otherwise nullptr.
AssetTokenPtr tokenFromDictionary(const QVariantMap& dictionary)
{
    // Values under keys that are not read below count too: one number anywhere rejects the
    // dictionary.
    for (const QVariant& value : dictionary)
        if (value.userType() != QMetaType::QString)
            return nullptr;
    const auto tokenName = dictionary.constFind(QString::fromLatin1(NamingStrings::tokenKey));
    if (tokenName == dictionary.constEnd())
        return nullptr;
    std::optional<QString> option;
    const auto optionValue = dictionary.constFind(QString::fromLatin1(NamingStrings::optionKey));
    if (optionValue != dictionary.constEnd())
        option = optionValue->toString();
    return AssetTokenFactory::makeToken(tokenName->toString(), option);
}

}  // namespace

QVariant TextTokenFormatTransformer::transformedValue(const QVariant& value) const
{
    if (!isArray(value))
        return {};
    QVariantList tokenFieldForm;
    for (const QVariant& element : value.toList()) {
        if (element.userType() == QMetaType::QString)
            tokenFieldForm.append(element);
        else if (element.userType() == qMetaTypeId<AssetTokenPtr>()) {
            // A variant of the right type can still hold a null pointer, and tokenDictionary()
            // needs a real token.
            if (const auto token = element.value<AssetTokenPtr>())
                tokenFieldForm.append(tokenDictionary(*token));
        }
    }
    // An empty array ends here as a valid empty list, unlike the invalid result for a value that
    // is not an array.
    return tokenFieldForm;
}

QVariant TextTokenFormatTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!isArray(value))
        return {};
    QVariantList modelForm;
    for (const QVariant& element : value.toList()) {
        if (element.userType() == QMetaType::QString)
            modelForm.append(element);
        else if (element.userType() == QMetaType::QVariantMap || element.userType() == QMetaType::QVariantHash) {
            if (auto token = tokenFromDictionary(element.toMap()))
                modelForm.append(QVariant::fromValue(std::move(token)));
        }
    }
    return modelForm;
}

QVariantList TextTokenFormatTransformer::tokenFieldForm(const NameFormat& format)
{
    return TextTokenFormatTransformer().transformedValue(NameFormats::toVariantList(format)).toList();
}

NameFormat TextTokenFormatTransformer::modelForm(const QVariantList& tokenFieldForm)
{
    return NameFormats::fromVariantList(TextTokenFormatTransformer().reverseTransformedValue(tokenFieldForm).toList());
}
