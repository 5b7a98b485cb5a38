/*
 * Builds, prints and stores fetch conditions as a tree of nodes. The static builders fill a Node
 * and hand it over as const, so copies of a predicate share one tree that no longer changes.
 * predicateFormat() walks the tree to text, toJson() walks it through the accessors to a stored
 * object, and fromJson() checks what it reads and rebuilds the tree with the same builders.
 * Printing and storing take key and operator names from the same two tables, so changing a name
 * there also stops rules already stored under the old one from decoding.
 */
#include "platform/photos/PHPredicate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

// One struct serves every type of condition, and `type` decides which fields count. Comparison
// uses key, op and value; KeywordCount uses op, options and value for the title, then countOp and
// count; And, Or and Not use only children. The other fields keep their defaults and mean nothing.
struct PHPredicate::Node {
    Type type = Type::Comparison;
    Key key = Key::Favorite;
    Operator op = Operator::Equal;
    QVariant value;
    int options = 0;
    Operator countOp = Operator::Equal;
    int count = 0;
    QVector<PHPredicate> children;
};

namespace {

struct KeyName {
    PHPredicate::Key key;
    const char* name;
};

// Every Key needs a row here. Without one, keyName() gives an empty string, so the condition
// prints without its key and its stored form is refused on decoding.
constexpr KeyName kKeyNames[] = {
    {PHPredicate::Key::Favorite, "favorite"},
    {PHPredicate::Key::AdjustmentsState, "adjustmentsState"},
    {PHPredicate::Key::HasAdjustments, "hasAdjustments"},
    {PHPredicate::Key::LocationData, "locationData"},
    {PHPredicate::Key::Kind, "noindex:(kind)"},
    {PHPredicate::Key::MediaType, "mediaType"},
    {PHPredicate::Key::CreationDate, "creationDate"},
    {PHPredicate::Key::LocalIdentifier, "localIdentifier"},
};

struct OperatorName {
    PHPredicate::Operator op;
    const char* text;
};

// The table covers comparisons, keyword titles and keyword counts together. Finding a text here
// therefore does not mean the operator fits its place; fromJsonObject() narrows the choice for
// each place.
constexpr OperatorName kOperators[] = {
    {PHPredicate::Operator::Equal, "=="},   {PHPredicate::Operator::NotEqual, "!="},
    {PHPredicate::Operator::Less, "<"},     {PHPredicate::Operator::LessOrEqual, "<="},
    {PHPredicate::Operator::Greater, ">"},  {PHPredicate::Operator::GreaterOrEqual, ">="},
    {PHPredicate::Operator::In, "IN"},      {PHPredicate::Operator::Like, "LIKE"},
};

// The match is exact, so "in" or "= =" finds nothing.
std::optional<PHPredicate::Operator> operatorFromText(const QString& text)
{
    for (const auto& entry : kOperators)
        if (text == QLatin1String(entry.text))
            return entry.op;
    return std::nullopt;
}

QString quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash just
    // put before a quote would be doubled too and the quote would end the text early. The input
    // a"b comes out as "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Both flags (3) give "[cd]", CaseInsensitive alone gives "[c]", and 0 gives an empty string, so
// no empty brackets follow the operator.
QString optionsText(int options)
{
    QString text;
    if (options & PHPredicate::CaseInsensitive)
        text += QLatin1Char('c');
    if (options & PHPredicate::DiacriticInsensitive)
        text += QLatin1Char('d');
    return text.isEmpty() ? text : QLatin1Char('[') + text + QLatin1Char(']');
}

// Chooses the printed form by the variant's stored type. Nil comes first because an invalid
// variant has no type to go by; a list prints as {"a", "b"}; a type without a case of its own,
// such as an integer, uses QVariant's own text.
QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("nil");
    if (value.userType() == QMetaType::QStringList) {
        QStringList parts;
        for (const QString& item : value.toStringList())
            parts.append(quoted(item));
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    // Milliseconds since 1970 become seconds, less the constant, with six decimals: 978307201500
    // ms prints as CAST(1.500000, "NSDate").
    if (value.userType() == QMetaType::QDateTime)
        return QStringLiteral("CAST(%1, \"NSDate\")").arg(double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0 - 978307200.0, 0, 'f', 6);
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.userType() == QMetaType::QString)
        return quoted(value.toString());
    return value.toString();
}

// Each kind of value takes a JSON shape that valueFromJson() can tell apart again: null, array,
// object, string or number.
QJsonValue valueToJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    if (value.userType() == QMetaType::QStringList)
        return QJsonArray::fromStringList(value.toStringList());
    // The date is wrapped in an object because a bare string would be read back as text. UTC keeps
    // the instant independent of the date's own zone.
    if (value.userType() == QMetaType::QDateTime)
        return QJsonObject{{"date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    if (value.userType() == QMetaType::QString)
        return value.toString();
    // Bool ends up here with the integers: true is stored as 1 and comes back as the integer 1,
    // which prints the same.
    return QJsonValue(value.toLongLong());
}

// A stored number that is a whole number from `lowest` to `highest`; none for anything else (a fraction, 1e300).
std::optional<qint64> wholeNumber(const QJsonValue& json, double lowest, double highest)
{
    if (!json.isDouble())
        return std::nullopt;
    const double number = json.toDouble();
    // The range is tested in negated form so that NaN, which fails every comparison, is refused
    // too. It must precede the conversion below, as converting a double outside the range of
    // qint64 is undefined.
    if (!(number >= lowest && number <= highest) || std::trunc(number) != number)
        return std::nullopt;
    return qint64(number);
}

// Integers beyond 2^53 do not survive the stored form's doubles.
constexpr double kLargestStoredInteger = 9007199254740992.0;

// An empty optional means the value is unreadable, while an optional holding an invalid QVariant
// means nil. Callers must test the optional, not the variant.
std::optional<QVariant> valueFromJson(const QJsonValue& json)
{
    // A missing "value" arrives as undefined and counts as nil, like a stored null.
    if (json.isNull() || json.isUndefined())
        return QVariant();
    if (json.isArray()) {
        QStringList list;
        for (const QJsonValue& item : json.toArray()) {
            // One item that is not a string refuses the whole list; skipping it would quietly
            // change what the condition matches.
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return QVariant(list);
    }
    if (json.isObject()) {
        const QDateTime date = QDateTime::fromString(json.toObject().value(QLatin1String("date")).toString(), Qt::ISODateWithMs);
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }
    if (json.isDouble()) {
        const auto number = wholeNumber(json, -kLargestStoredInteger, kLargestStoredInteger);
        return number ? std::optional<QVariant>(QVariant(qlonglong(*number))) : std::nullopt;
    }
    if (json.isBool())
        return QVariant(qlonglong(json.toBool() ? 1 : 0));
    if (json.isString())
        return QVariant(json.toString());
    return std::nullopt;
}

} // namespace

// Takes key, operator and value as given. Operators are checked against their place only when a
// stored form is decoded.
PHPredicate PHPredicate::comparison(Key key, Operator op, const QVariant& value)
{
    auto node = std::make_shared<Node>();
    node->type = Type::Comparison;
    node->key = key;
    node->op = op;
    node->value = value;
    return PHPredicate(std::move(node));
}

PHPredicate PHPredicate::localIdentifierIn(const QStringList& identifiers)
{
    return comparison(Key::LocalIdentifier, Operator::In, QVariant(identifiers));
}

PHPredicate PHPredicate::keywordCount(Operator titleOperator, int titleOptions, const QString& title,
                                      Operator countOperator, int count)
{
    auto node = std::make_shared<Node>();
    node->type = Type::KeywordCount;
    node->op = titleOperator;
    node->options = titleOptions;
    node->value = title;
    node->countOp = countOperator;
    node->count = count;
    return PHPredicate(std::move(node));
}

// The three public builders pass And, Or or Not. Copying the vector is cheap, as the children
// share their nodes.
PHPredicate PHPredicate::compound(Type type, const QVector<PHPredicate>& subpredicates)
{
    auto node = std::make_shared<Node>();
    node->type = type;
    node->children = subpredicates;
    return PHPredicate(std::move(node));
}

PHPredicate PHPredicate::andPredicate(const QVector<PHPredicate>& subpredicates)
{
    return compound(Type::And, subpredicates);
}

PHPredicate PHPredicate::orPredicate(const QVector<PHPredicate>& subpredicates)
{
    return compound(Type::Or, subpredicates);
}

PHPredicate PHPredicate::notPredicate(const PHPredicate& subpredicate)
{
    return compound(Type::Not, {subpredicate});
}

// A null predicate answers as an And without children, not as the Comparison a fresh Node defaults
// to. Code that walks a tree through the accessors thus meets a condition that is true for
// everything and needs no null check.
PHPredicate::Type PHPredicate::type() const { return m_node ? m_node->type : Type::And; }
PHPredicate::Key PHPredicate::key() const { return m_node ? m_node->key : Key::Favorite; }
PHPredicate::Operator PHPredicate::comparisonOperator() const { return m_node ? m_node->op : Operator::Equal; }
QVariant PHPredicate::value() const { return m_node ? m_node->value : QVariant(); }
int PHPredicate::options() const { return m_node ? m_node->options : 0; }
PHPredicate::Operator PHPredicate::countOperator() const { return m_node ? m_node->countOp : Operator::Equal; }
int PHPredicate::count() const { return m_node ? m_node->count : 0; }
QVector<PHPredicate> PHPredicate::subpredicates() const { return m_node ? m_node->children : QVector<PHPredicate>(); }

QString PHPredicate::keyName(Key key)
{
    for (const auto& entry : kKeyNames)
        if (entry.key == key)
            return QLatin1String(entry.name);
    return {};
}

std::optional<PHPredicate::Key> PHPredicate::keyFromName(const QString& name)
{
    for (const auto& entry : kKeyNames)
        if (name == QLatin1String(entry.name))
            return entry.key;
    return std::nullopt;
}

QString PHPredicate::operatorText(Operator op)
{
    for (const auto& entry : kOperators)
        if (entry.op == op)
            return QLatin1String(entry.text);
    return {};
}

QString PHPredicate::predicateFormat() const
{
    if (!m_node)
        return QStringLiteral("TRUEPREDICATE");
    const Node& n = *m_node;
    // Brackets go only round an And or Or that joins several conditions, where they keep the
    // grouping. With a and b under Or, inside an And with c, the text is "(a OR b) AND c"; an Or
    // with one child prints as that child alone.
    auto part = [](const PHPredicate& child) {
        const QString text = child.predicateFormat();
        const bool compoundChild = child.type() == Type::And || child.type() == Type::Or;
        return compoundChild && child.subpredicates().size() > 1 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    };
    switch (n.type) {
    case Type::Comparison:
        return keyName(n.key) + QLatin1Char(' ') + operatorText(n.op) + QLatin1Char(' ') + valueText(n.value);
    case Type::KeywordCount:
        return QStringLiteral("SUBQUERY(additionalAttributes.keywords, $keyword, $keyword.title %1%2 %3).@count %4 %5")
            .arg(operatorText(n.op), optionsText(n.options), quoted(n.value.toString()), operatorText(n.countOp))
            .arg(n.count);
    case Type::Not:
        return QStringLiteral("NOT ") + (n.children.isEmpty() ? QStringLiteral("TRUEPREDICATE") : part(n.children.first()));
    case Type::And:
    case Type::Or: {
        // With nothing to join, And is true and Or is false, the usual values for an empty
        // conjunction and disjunction.
        if (n.children.isEmpty())
            return n.type == Type::And ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
        QStringList parts;
        for (const PHPredicate& child : n.children)
            parts.append(part(child));
        return parts.join(n.type == Type::And ? QLatin1String(" AND ") : QLatin1String(" OR "));
    }
    }
    return {};
}

// Recurses through the accessors. A null predicate inside a compound is written as an "and" with
// no subpredicates, so it comes back as an empty And: no longer null, but with the same printed
// form.
static QJsonObject toJsonObject(const PHPredicate& predicate)
{
    switch (predicate.type()) {
    case PHPredicate::Type::Comparison:
        return {{"type", "comparison"},
                {"key", PHPredicate::keyName(predicate.key())},
                {"operator", PHPredicate::operatorText(predicate.comparisonOperator())},
                {"value", valueToJson(predicate.value())}};
    case PHPredicate::Type::KeywordCount:
        return {{"type", "keywordCount"},
                {"titleOperator", PHPredicate::operatorText(predicate.comparisonOperator())},
                {"options", predicate.options()},
                {"title", predicate.value().toString()},
                {"countOperator", PHPredicate::operatorText(predicate.countOperator())},
                {"count", predicate.count()}};
    case PHPredicate::Type::And:
    case PHPredicate::Type::Or:
    case PHPredicate::Type::Not: {
        QJsonArray children;
        for (const PHPredicate& child : predicate.subpredicates())
            children.append(toJsonObject(child));
        const char* type = predicate.type() == PHPredicate::Type::And ? "and"
            : predicate.type() == PHPredicate::Type::Or                ? "or"
                                                                       : "not";
        return {{"type", type}, {"subpredicates", children}};
    }
    }
    return {};
}

QByteArray PHPredicate::toJson() const
{
    // Only a null predicate at the top is stored as "null"; fromJson() recognises that text.
    if (!m_node)
        return QByteArrayLiteral("null");
    return QJsonDocument(toJsonObject(*this)).toJson(QJsonDocument::Compact);
}

// Decodes one object and, for compounds, its children. The first failure ends the whole decoding,
// so a partly read rule is never returned. `depth` is 0 at the top and grows by one per level.
static std::optional<PHPredicate> fromJsonObject(const QJsonObject& object, QString* error, int depth)
{
    auto fail = [error](const QString& message) -> std::optional<PHPredicate> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // Bounds the recursion, so deeply nested input cannot use up the stack. Depth 64 is still
    // read, 65 is refused.
    if (depth > 64)
        return fail(QStringLiteral("predicate nested too deeply"));
    const QString type = object.value(QLatin1String("type")).toString();
    if (type == QLatin1String("comparison")) {
        const auto key = PHPredicate::keyFromName(object.value(QLatin1String("key")).toString());
        const auto op = operatorFromText(object.value(QLatin1String("operator")).toString());
        const auto value = valueFromJson(object.value(QLatin1String("value")));
        if (!key)
            return fail(QStringLiteral("unknown predicate key \"%1\"").arg(object.value(QLatin1String("key")).toString()));
        // LIKE is in the shared operator table but belongs to keyword titles, so a plain
        // comparison refuses it.
        if (!op || *op == PHPredicate::Operator::Like)
            return fail(QStringLiteral("unknown comparison operator"));
        if (!value)
            return fail(QStringLiteral("unreadable comparison value"));
        return PHPredicate::comparison(*key, *op, *value);
    }
    if (type == QLatin1String("keywordCount")) {
        const auto titleOp = operatorFromText(object.value(QLatin1String("titleOperator")).toString());
        const auto countOp = operatorFromText(object.value(QLatin1String("countOperator")).toString());
        // A title is compared with == or LIKE only, while the count below takes the six relational
        // operators and refuses IN and LIKE.
        if (!titleOp || (*titleOp != PHPredicate::Operator::Equal && *titleOp != PHPredicate::Operator::Like))
            return fail(QStringLiteral("unknown keyword title operator"));
        if (!countOp || *countOp == PHPredicate::Operator::In || *countOp == PHPredicate::Operator::Like)
            return fail(QStringLiteral("unknown keyword count operator"));
        if (!object.value(QLatin1String("title")).isString())
            return fail(QStringLiteral("keyword condition without a title"));
        const QJsonValue storedOptions = object.value(QLatin1String("options"));
        // Absent options mean 0, no flags. The upper limit 3 is both flags together (1 + 2), so a
        // value with an unknown bit, such as 4, fails.
        const auto options = storedOptions.isUndefined() ? 0 : wholeNumber(storedOptions, 0, 3);
        if (!options)
            return fail(QStringLiteral("unknown keyword title options"));
        // Limiting the number to the range of int here makes the int(*count) below lossless.
        const auto count = wholeNumber(object.value(QLatin1String("count")), std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max());
        if (!count)
            return fail(QStringLiteral("unreadable keyword count"));
        return PHPredicate::keywordCount(*titleOp, int(*options), object.value(QLatin1String("title")).toString(),
                                         *countOp, int(*count));
    }
    if (type == QLatin1String("and") || type == QLatin1String("or") || type == QLatin1String("not")) {
        QVector<PHPredicate> children;
        // A child that is not an object turns into an empty one, whose missing type then fails as
        // unknown. A missing list gives no children, which And and Or accept.
        for (const QJsonValue& child : object.value(QLatin1String("subpredicates")).toArray()) {
            auto decoded = fromJsonObject(child.toObject(), error, depth + 1);
            // The nested call has already set the message, so it is passed up without being
            // replaced.
            if (!decoded)
                return std::nullopt;
            children.append(*decoded);
        }
        if (type == QLatin1String("and"))
            return PHPredicate::andPredicate(children);
        if (type == QLatin1String("or"))
            return PHPredicate::orPredicate(children);
        // Checked before first() is called, which needs a child to be there.
        if (children.size() != 1)
            return fail(QStringLiteral("NOT needs exactly one condition"));
        return PHPredicate::notPredicate(children.first());
    }
    return fail(QStringLiteral("unknown predicate type \"%1\"").arg(type));
}

std::optional<PHPredicate> PHPredicate::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Qt's parser accepts only an object or an array at the top, so the stored "null" shows up
        // as a parse error and is recognised by its text.
        if (json.trimmed() == "null")
            return PHPredicate();
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject())
        return PHPredicate();
    return fromJsonObject(document.object(), error, 0);
}
