/*
 * Names the field and leaves it without tokenizing characters.
 */
#include "naming/views/AssetTokenField.h"

AssetTokenField::AssetTokenField(QWidget* parent) : TokenField(parent)
{
    setObjectName(QStringLiteral("tokenField"));
    setTokenizingCharacters(QString());
}
