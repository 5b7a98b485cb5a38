#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

// A fetch predicate: a tree of conditions over the library's fetch keys. Keys are an allow-list (the enum), values
// are always bound when the predicate becomes SQL, never spliced into its text. `predicateFormat()` renders it the
// way the platform's predicates print themselves.
//
// The keys and how they print:
//   Favorite "favorite", AdjustmentsState "adjustmentsState", HasAdjustments "hasAdjustments" (integers or Bool),
//   LocationData "locationData" (compared with nil only), Kind "noindex:(kind)" (0 image, 1 video),
//   MediaType "mediaType", CreationDate "creationDate" (a QDateTime), LocalIdentifier "localIdentifier" (IN a list).
// Keyword conditions count the photo's keywords whose title matches:
//   SUBQUERY(additionalAttributes.keywords, $keyword, $keyword.title LIKE[cd] "T").@count == 1
// where the title comparison is == (literal) or LIKE (* and ? are wildcards), optionally [c] case- and [d]
// diacritic-insensitive, and the count is compared with any operator.
class PHPredicate {
public:
    enum class Type { Comparison, KeywordCount, And, Or, Not };
    enum class Key { Favorite, AdjustmentsState, HasAdjustments, LocationData, Kind, MediaType, CreationDate, LocalIdentifier };
    enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, In, Like };
    enum Option { CaseInsensitive = 1, DiacriticInsensitive = 2 };

    PHPredicate() = default; // the null predicate: no condition
    bool isNull() const { return !m_node; }

    // `value`: an integer or Bool, a QDateTime for CreationDate, a QStringList for In, an invalid QVariant for nil.
    static PHPredicate comparison(Key key, Operator op, const QVariant& value);
    static PHPredicate isNil(Key key) { return comparison(key, Operator::Equal, QVariant()); }
    static PHPredicate isNotNil(Key key) { return comparison(key, Operator::NotEqual, QVariant()); }
    // The public form "localIdentifier IN %@".
    static PHPredicate localIdentifierIn(const QStringList& identifiers);
    // SUBQUERY(additionalAttributes.keywords, $keyword, $keyword.title <titleOp>[options] title).@count <countOp> count
    static PHPredicate keywordCount(Operator titleOperator, int titleOptions, const QString& title, Operator countOperator,
                                    int count);
    static PHPredicate andPredicate(const QVector<PHPredicate>& subpredicates);
    static PHPredicate orPredicate(const QVector<PHPredicate>& subpredicates);
    static PHPredicate notPredicate(const PHPredicate& subpredicate);

    Type type() const;
    Key key() const;
    Operator comparisonOperator() const; // the title operator of a keyword condition
    QVariant value() const;              // the title of a keyword condition
    int options() const;
    Operator countOperator() const;
    int count() const;
    QVector<PHPredicate> subpredicates() const;

    QString predicateFormat() const;

    // The stored form (user smart albums keep their rule in it). Decoding checks every key and operator against
    // the allow-list and fails with a message on anything else.
    QByteArray toJson() const;
    static std::optional<PHPredicate> fromJson(const QByteArray& json, QString* error = nullptr);

    static QString keyName(Key key);
    static std::optional<Key> keyFromName(const QString& name);
    static QString operatorText(Operator op);

private:
    struct Node;
    explicit PHPredicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) { }
    static PHPredicate compound(Type type, const QVector<PHPredicate>& subpredicates);
    std::shared_ptr<const Node> m_node;
};
