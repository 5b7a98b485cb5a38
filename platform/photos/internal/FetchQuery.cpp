/*
 * Turns a fetch query into parameterized SQLite SQL over the asset, collection and keyword tables,
 * runs it and returns row ids in fetch order. The builders append constant text and bound values
 * to one SqlBuilder, so the sequence of calls fixes both the clause order and which placeholder
 * gets which value: scope, then conditions, then sort, then limit. Asset conditions can go two
 * ways: compiled into a WHERE clause for a normal fetch, or read one at a time into bit sets
 * indexed by row id and combined in memory. A separate group of functions runs no SQL and reports
 * which columns and tables a query's result depends on.
 */
#include "platform/photos/internal/FetchQuery.h"

#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/Sql.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <variant>

namespace PhotosInternal {

namespace {

using BindValue = std::variant<std::monostate, qint64, double, QString>;

// SQL text assembled only from constant fragments; every value goes into `binds`.
struct SqlBuilder {
    // The nth `?` in this text belongs to the nth entry of `binds`. Splicing in another builder's
    // text therefore means appending its binds at the same point, or later values shift to the
    // wrong placeholder.
    std::string sql;
    std::vector<BindValue> binds;
    bool fewRows = false; // the query runs over a few given rows, not the whole library

    void add(const char* text) { sql += text; }
    // Adds the placeholder and its value in one step, which is what keeps text and binds aligned.
    // A std::monostate is bound later as SQL NULL.
    void value(BindValue v)
    {
        sql += "?";
        binds.push_back(std::move(v));
    }
};

QString jsonList(const QStringList& strings)
{
    // The whole list travels as one bound text that json_each unpacks in SQL, so the statement
    // text doesn't change with the list's length and SQLite's limit on bound variables isn't a
    // concern. An empty list gives "[]", which yields no rows.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(strings)).toJson(QJsonDocument::Compact));
}

QString jsonIds(const std::vector<qint64>& ids)
{
    QJsonArray array;
    for (qint64 id : ids)
        array.append(double(id));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Local identifiers of one kind → their uuids; identifiers of other kinds can never match.
QStringList uuidsOf(const QStringList& identifiers, QLatin1String suffix)
{
    // Order and duplicates are kept, but the result may be shorter than the input, even empty,
    // because an identifier without the suffix is dropped.
    QStringList uuids;
    for (const QString& identifier : identifiers)
        if (identifier.endsWith(suffix))
            uuids.append(identifier.left(identifier.size() - suffix.size()));
    return uuids;
}

const char* operatorSql(PHPredicate::Operator op)
{
    // The surrounding spaces are part of the result, since it is pasted straight between a column
    // and a placeholder. Like and In have no entry and give nullptr, so callers must test the
    // result before appending it.
    switch (op) {
    case PHPredicate::Operator::Equal: return " = ";
    case PHPredicate::Operator::NotEqual: return " != ";
    case PHPredicate::Operator::Less: return " < ";
    case PHPredicate::Operator::LessOrEqual: return " <= ";
    case PHPredicate::Operator::Greater: return " > ";
    case PHPredicate::Operator::GreaterOrEqual: return " >= ";
    default: return nullptr;
    }
}

void unsupported(SqlBuilder& b, const PHPredicate& p)
{
    // A condition outside the allow-list matches nothing rather than everything.
    std::fprintf(stderr, "Unsupported fetch condition: %s\n", qPrintable(p.predicateFormat()));
    // A bare 0 is a complete SQL expression, so the parentheses and ANDs around it stay valid.
    // Callers must not have appended part of a condition to `b` before coming here, and must
    // return right after.
    b.add("0");
}

void compileAssetPredicate(SqlBuilder& b, const PHPredicate& p);

// The keywords whose title matches a keyword-count condition: an uncorrelated subquery. False for comparisons
// without a test.
bool addKeywordMatch(SqlBuilder& match, const PHPredicate& p)
{
    // Writes to a separate builder so that the caller can wrap the subquery in different outer
    // forms, or drop it. A false result comes before anything is appended.
    const int options = p.options();
    if (p.comparisonOperator() == PHPredicate::Operator::Like) {
        // mv_like, like mv_fold below, is not an SQLite built-in, so the connection must have it
        // registered before this statement can be prepared.
        match.add("SELECT id FROM keyword WHERE mv_like(");
        match.value(p.value().toString());
        match.add(", title, ");
        match.value(qint64(options));
        match.add(")");
        return true;
    }
    if (p.comparisonOperator() != PHPredicate::Operator::Equal)
        return false;
    // Without options the bare column is compared, which leaves SQLite free to use an index on
    // title; wrapping it in a function would rule that out.
    if (options == 0) {
        match.add("SELECT id FROM keyword WHERE title = ");
        match.value(p.value().toString());
    } else {
        // Both sides are folded with the same options, otherwise equal titles could differ after
        // folding. The options are thus bound twice, in the order options, title, options.
        match.add("SELECT id FROM keyword WHERE mv_fold(title, ");
        match.value(qint64(options));
        match.add(") = mv_fold(");
        match.value(p.value().toString());
        match.add(", ");
        match.value(qint64(options));
        match.add(")");
    }
    return true;
}

// Whether a keyword-count condition asks for at least one matching keyword.
bool asksForAny(const PHPredicate& p)
{
    // A count is never negative, so "> 0", ">= 1" and "!= 0" all mean the same thing. Something
    // like ">= 2" is not covered and has to be counted.
    const int count = p.count();
    const auto op = p.countOperator();
    return (op == PHPredicate::Operator::Greater && count == 0)
        || (op == PHPredicate::Operator::GreaterOrEqual && count == 1) || (op == PHPredicate::Operator::NotEqual && count == 0);
}

bool asksForNone(const PHPredicate& p)
{
    // The mirror of asksForAny: "= 0", "< 1" and "<= 0" can hold only when no keyword matches.
    const int count = p.count();
    const auto op = p.countOperator();
    return (op == PHPredicate::Operator::Equal && count == 0) || (op == PHPredicate::Operator::Less && count == 1)
        || (op == PHPredicate::Operator::LessOrEqual && count == 0);
}

// A photo that has, or lacks, any keyword the match finds. Over a whole library the photos carrying one are found
// once through the keyword index and probed per row (a lookup per photo and keyword costs several times more);
// over a few given rows each row is looked up (building the list would cost more than the rows).
void addHasKeyword(SqlBuilder& b, const SqlBuilder& match, bool none)
{
    // The EXISTS form refers to a.id, so the enclosing query must name the asset table `a`. Both
    // forms leave two parentheses open, which the common ending closes.
    if (b.fewRows) {
        b.add(none ? "NOT EXISTS (" : "EXISTS (");
        b.add("SELECT 1 FROM asset_keyword ak WHERE ak.asset_id = a.id AND ak.keyword_id IN (");
    } else {
        // In SQL, NOT IN is never true once its list contains a NULL, so the "none" form relies on
        // asset_keyword.asset_id being non-null.
        b.add(none ? "a.id NOT IN (" : "a.id IN (");
        b.add("SELECT ak.asset_id FROM asset_keyword ak WHERE ak.keyword_id IN (");
    }
    // Text and binds move over together: the match's placeholders now follow those already in `b`,
    // and so do their values.
    b.sql += match.sql;
    b.binds.insert(b.binds.end(), match.binds.begin(), match.binds.end());
    b.add("))");
}

void compileKeywordCount(SqlBuilder& b, const PHPredicate& p)
{
    const char* countOp = operatorSql(p.countOperator());
    // The match is built aside so that `b` is still untouched if the condition turns out to be
    // unsupported.
    SqlBuilder match;
    if (!countOp || !addKeywordMatch(match, p)) {
        unsupported(b, p);
        return;
    }
    // Presence and absence can stop at the first hit or use a shared list; only the remaining
    // counts need the correlated COUNT below.
    if (asksForAny(p) || asksForNone(p)) {
        addHasKeyword(b, match, asksForNone(p));
        return;
    }
    b.add("(SELECT COUNT(*) FROM asset_keyword ak WHERE ak.asset_id = a.id AND ak.keyword_id IN (");
    b.sql += match.sql;
    b.binds.insert(b.binds.end(), match.binds.begin(), match.binds.end());
    b.add("))");
    // The count's placeholder comes after those of the subquery, so it is bound last. "At least 2
    // keywords titled X" without options ends in "title = ?)) >= ?" with the binds X, 2.
    b.add(countOp);
    b.value(qint64(p.count()));
}

// "Any of these keywords" written as one test (e.g. a minimum star rating): one list of photos instead of one
// per keyword. False when a child is not such a condition.
bool compileAnyKeywordOf(SqlBuilder& b, const QVector<PHPredicate>& children)
{
    // A single child gains nothing from merging, and an empty group must reach the caller, which
    // turns it into 0.
    if (children.size() < 2)
        return false;
    // Collecting into `match` leaves `b` unchanged when a later child doesn't fit, so the caller
    // can still compile the children one by one.
    SqlBuilder match;
    for (const PHPredicate& child : children) {
        // Merging is right for "at least one" alone: having a keyword from A or one from B is the
        // same as having one from A and B together. Lacking A or lacking B is not the same as
        // lacking both.
        if (child.type() != PHPredicate::Type::KeywordCount || !asksForAny(child))
            return false;
        // Three children give three SELECTs joined by two UNIONs, all inside a single `keyword_id
        // IN (...)`.
        if (!match.sql.empty())
            match.add(" UNION ");
        if (!addKeywordMatch(match, child))
            return false;
    }
    addHasKeyword(b, match, false);
    return true;
}

void compileComparison(SqlBuilder& b, const PHPredicate& p)
{
    const auto key = p.key();
    const auto op = p.comparisonOperator();
    const QVariant value = p.value();
    // An invalid variant and a null one are treated alike: both ask about SQL NULL.
    const bool nil = !value.isValid() || value.isNull();

    if (key == PHPredicate::Key::LocalIdentifier) {
        if (op == PHPredicate::Operator::In && value.userType() == QMetaType::QStringList) {
            b.add("a.uuid IN (SELECT value FROM json_each(");
            b.value(jsonList(uuidsOf(value.toStringList(), kAssetSuffix)));
            b.add("))");
            return;
        }
        if ((op == PHPredicate::Operator::Equal || op == PHPredicate::Operator::NotEqual) && !nil) {
            // The one-element list reuses the suffix check of uuidsOf, so the result holds either
            // one uuid or none.
            const QStringList uuids = uuidsOf({value.toString()}, kAssetSuffix);
            b.add(op == PHPredicate::Operator::Equal ? "a.uuid = " : "a.uuid != ");
            b.value(uuids.isEmpty() ? QString() : uuids.first());
            return;
        }
        // A nil value, an ordering operator, Like, or In with something other than a string list
        // all end here.
        unsupported(b, p);
        return;
    }

    const char* column = nullptr;
    switch (key) {
    case PHPredicate::Key::Favorite: column = "a.favorite"; break;
    case PHPredicate::Key::AdjustmentsState: column = "a.adjustments_state"; break;
    // The expression yields 1 for a non-zero state and 0 otherwise, so it can be compared with a
    // bool converted to a number.
    case PHPredicate::Key::HasAdjustments: column = "(a.adjustments_state != 0)"; break;
    // The latitude stands in for the whole location; further down, only a test against nil is
    // accepted for it.
    case PHPredicate::Key::LocationData: column = "a.latitude"; break;
    // The condition's value is compared with the mapped number, not the stored one: a value of 1
    // finds rows whose media_type is 2. The ELSE branch also catches a NULL media_type, so this
    // expression is never NULL.
    case PHPredicate::Key::Kind: column = "(CASE a.media_type WHEN 1 THEN 0 WHEN 2 THEN 1 ELSE 2 END)"; break;
    case PHPredicate::Key::MediaType: column = "a.media_type"; break;
    case PHPredicate::Key::CreationDate: column = "a.creation_date"; break;
    case PHPredicate::Key::LocalIdentifier: break;
    }
    if (!column) {
        unsupported(b, p);
        return;
    }
    // `= NULL` is never true in SQL, so nil needs IS NULL or IS NOT NULL, and ordering against nil
    // has no meaning. This has to run before the location check, because nil is the one value a
    // location condition allows.
    if (nil) {
        if (op != PHPredicate::Operator::Equal && op != PHPredicate::Operator::NotEqual) {
            unsupported(b, p);
            return;
        }
        b.add(column);
        b.add(op == PHPredicate::Operator::Equal ? " IS NULL" : " IS NOT NULL");
        return;
    }
    if (key == PHPredicate::Key::LocationData) {
        unsupported(b, p); // location data compares with nil only
        return;
    }
    // Like and In have no plain SQL operator here and are rejected before the column is appended.
    const char* sqlOp = operatorSql(op);
    if (!sqlOp) {
        unsupported(b, p);
        return;
    }
    b.add(column);
    b.add(sqlOp);
    if (key == PHPredicate::Key::CreationDate) {
        // A value that is not a date binds NULL, which makes the comparison unknown: neither the
        // condition nor its negation matches a row.
        if (value.userType() != QMetaType::QDateTime) {
            b.value(std::monostate());
            return;
        }
        // Dates are compared as UTC milliseconds since the epoch, so the value's time zone doesn't
        // matter: one second past the epoch binds 1000 however it was expressed.
        b.value(qint64(value.toDateTime().toMSecsSinceEpoch()));
        return;
    }
    // Booleans become 0 or 1 here, and a value Qt can't convert becomes 0.
    b.value(qint64(value.toLongLong()));
}

void compileAssetPredicate(SqlBuilder& b, const PHPredicate& p)
{
    // Appends one complete expression on the asset alias `a`, recursing into groups. The caller
    // supplies the enclosing parentheses where its own AND or NOT needs them.
    switch (p.type()) {
    case PHPredicate::Type::Comparison:
        compileComparison(b, p);
        return;
    case PHPredicate::Type::KeywordCount:
        compileKeywordCount(b, p);
        return;
    case PHPredicate::Type::Not:
        // Only the first child is negated. Without children this reads NOT (1), which matches
        // nothing; evaluate keeps the same result for that case.
        b.add("NOT (");
        if (p.subpredicates().isEmpty())
            b.add("1");
        else
            compileAssetPredicate(b, p.subpredicates().first());
        b.add(")");
        return;
    case PHPredicate::Type::And:
    case PHPredicate::Type::Or: {
        const auto children = p.subpredicates();
        // Tried first because it either writes the entire group or leaves `b` alone.
        if (p.type() == PHPredicate::Type::Or && compileAnyKeywordOf(b, children))
            return;
        // An empty And is true and an empty Or is false, the neutral values for combining
        // conditions, so an empty group never produces "()".
        if (children.isEmpty()) {
            b.add(p.type() == PHPredicate::Type::And ? "1" : "0");
            return;
        }
        b.add("(");
        for (int i = 0; i < children.size(); ++i) {
            if (i > 0)
                b.add(p.type() == PHPredicate::Type::And ? " AND " : " OR ");
            // AND binds tighter than OR in SQL, so each child gets its own parentheses. Two
            // children A and B under Or come out as "((A) OR (B))".
            b.add("(");
            compileAssetPredicate(b, children[i]);
            b.add(")");
        }
        b.add(")");
        return;
    }
    }
}

// Sort keys allowed for assets, and the columns they stand for.
const char* assetSortColumn(const QString& key)
{
    // A caller's key is only compared with this table, never written into SQL, so the text that
    // reaches ORDER BY is a constant from the right-hand side. keepsDateOrder and sortColumns
    // compare those column strings by content, so a change to one must be made there too.
    static const struct {
        const char* key;
        const char* column;
    } columns[] = {
        {"creationDate", "a.creation_date"}, {"modificationDate", "a.modification_date"},
        {"addedDate", "a.added_date"},       {"dateAdded", "a.added_date"},
        {"title", "a.title"},                {"originalFilename", "a.original_filename"},
        {"favorite", "a.favorite"},          {"isFavorite", "a.favorite"},
        {"mediaType", "a.media_type"},       {"pixelWidth", "a.pixel_width"},
        {"pixelHeight", "a.pixel_height"},   {"duration", "a.duration"},
    };
    for (const auto& entry : columns)
        if (key == QLatin1String(entry.key))
            return entry.column;
    return nullptr;
}

const char* collectionSortColumn(const QString& key)
{
    // Both title keys sort by the stored title, and both date keys by the collection's creation
    // date.
    if (key == QLatin1String("title") || key == QLatin1String("localizedTitle"))
        return "c.title";
    if (key == QLatin1String("creationDate") || key == QLatin1String("startDate"))
        return "c.creation_date";
    return nullptr;
}

// Appends " ORDER BY ..." from the descriptors; false when none of them is allowed.
bool addSortDescriptors(SqlBuilder& b, const QVector<PHSortDescriptor>& descriptors, const char* (*columnOf)(const QString&),
                        const char* tieBreak)
{
    // Separators depend on what was actually written, not on the index, because unknown keys are
    // skipped. For assets, an unknown key followed by title descending gives " ORDER BY a.title
    // DESC, a.id ASC".
    bool any = false;
    for (const PHSortDescriptor& descriptor : descriptors) {
        const char* column = columnOf(descriptor.key);
        if (!column)
            continue;
        b.add(any ? ", " : " ORDER BY ");
        b.add(column);
        b.add(descriptor.ascending ? " ASC" : " DESC");
        any = true;
    }
    // The tie-break gives rows with equal sort values a fixed order between runs. When nothing was
    // written, the caller must add its own ORDER BY.
    if (any) {
        b.add(", ");
        b.add(tieBreak);
    }
    return any;
}

struct AssetScope {
    bool empty = false; // nothing can match (e.g. a deleted album)
};

// The photos of one collection, in its own order. Adds joins and conditions to `b` (after "FROM asset a") and
// gives the order clause.
std::string addCollectionScope(SqlBuilder& b, const PHAssetCollection& collection, const PHFetchOptions& options,
                               AssetScope& scope);

// Declared early because this and addCollectionScope call each other: a collection may carry a
// transient query, and that query may itself name a collection.
void addAssetQueryScope(SqlBuilder& b, const FetchQuery& q, std::string& order, AssetScope& scope);

void addOptionPredicates(SqlBuilder& b, const PHFetchOptions& options)
{
    // Both conditions continue with AND, so the scope must already have written its WHERE. The
    // parentheses keep a top-level OR from escaping the scope's filter.
    if (!options.predicate().isNull()) {
        b.add(" AND (");
        compileAssetPredicate(b, options.predicate());
        b.add(")");
    }
    if (!options.internalPredicate().isNull()) {
        b.add(" AND (");
        compileAssetPredicate(b, options.internalPredicate());
        b.add(")");
    }
}

std::string manualOrder(bool ascending)
{
    // The row id follows the same direction as the position, so descending is the exact reverse of
    // ascending even where positions are equal. Needs the `aa` join of the album scope.
    return ascending ? " ORDER BY aa.position ASC, a.id ASC" : " ORDER BY aa.position DESC, a.id DESC";
}

std::string propertyOrder(const char* column, bool ascending)
{
    // The column is pasted in as text, so it must be a constant and not something a caller of the
    // fetch supplied.
    return std::string(" ORDER BY ") + column + (ascending ? " ASC, a.id ASC" : " DESC, a.id DESC");
}

std::string addCollectionScope(SqlBuilder& b, const PHAssetCollection& collection, const PHFetchOptions& options,
                               AssetScope& scope)
{
    // The stored query supplies the scope, the order and its own conditions. Its sort descriptors
    // are not applied, and the outer fetch's conditions are added afterwards by buildAssetQuery,
    // so both sets must hold.
    if (const auto& transient = collection.transientQuery()) {
        std::string order;
        addAssetQueryScope(b, *transient, order, scope);
        addOptionPredicates(b, transient->options);
        return order;
    }
    (void)options;
    switch (collection.assetCollectionSubtype()) {
    case PHAssetCollectionSubtype::SmartAlbumUserLibrary:
        b.add(" WHERE a.trashed = 0 AND a.source_type = 1");
        return propertyOrder("a.added_date", true);
    case PHAssetCollectionSubtype::SmartAlbumRecentlyAdded:
        b.add(" WHERE a.trashed = 0 AND a.source_type = 1 AND a.added_date >= ");
        // The 30-day limit is fixed when the query is built, so the same query can give other rows
        // later without any change to the data. That is why addRowDependencies refuses this
        // subtype.
        b.value(qint64(QDateTime::currentDateTimeUtc().addDays(-30).toMSecsSinceEpoch()));
        return propertyOrder("a.added_date", true);
    case PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum:
        // The rule has its own parentheses so that an OR inside it can't bring back trashed
        // photos. A null rule becomes 1, which leaves the whole library.
        b.add(" WHERE a.trashed = 0 AND a.source_type = 1 AND (");
        if (collection.smartRule().isNull())
            b.add("1");
        else
            compileAssetPredicate(b, collection.smartRule());
        b.add(")");
        return propertyOrder("a.creation_date", true);
    case PHAssetCollectionSubtype::SmartAlbumGeneric:
        b.add(" WHERE a.trashed = 0 AND a.source_type = 1");
        return propertyOrder("a.creation_date", true);
    default:
        break;
    }
    // Beyond the subtypes above, only an album with a row in the database has stored members.
    // "WHERE 0" rather than no clause keeps the conditions appended later valid.
    if (collection.assetCollectionType() != PHAssetCollectionType::Album || collection.rowId() == 0) {
        scope.empty = true;
        b.add(" WHERE 0");
        return {};
    }
    // The join has to precede WHERE, and it provides the `aa` alias that manualOrder sorts by.
    // Unlike the library scopes, an album doesn't filter on source_type.
    b.add(" JOIN album_asset aa ON aa.asset_id = a.id AND aa.album_id = ");
    b.value(collection.rowId());
    b.add(" WHERE a.trashed = 0");
    const bool ascending = collection.customSortAscending();
    switch (collection.customSortKey()) {
    // Manual ignores the album's direction flag; ReversibleManual is the same order with the flag
    // respected.
    case PHAlbumSortKey::Manual: return manualOrder(true);
    case PHAlbumSortKey::ReversibleManual: return manualOrder(ascending);
    case PHAlbumSortKey::Title: return propertyOrder("a.title", ascending);
    case PHAlbumSortKey::AddedDate: return propertyOrder("a.added_date", ascending);
    case PHAlbumSortKey::ModificationDate: return propertyOrder("a.modification_date", ascending);
    default: return propertyOrder("a.creation_date", ascending);
    }
}

// The whole library (FetchKind::AssetsAll) and the date order.
constexpr const char* kLibraryScope = " WHERE a.trashed = 0 AND a.source_type = 1";
// SQLite sorts NULL first in ascending order, so photos without a date come before the dated ones,
// in row order. Code that splits or recognises the library order depends on this exact text.
constexpr const char* kDateOrder = " ORDER BY a.creation_date ASC, a.id ASC";

void addAssetQueryScope(SqlBuilder& b, const FetchQuery& q, std::string& order, AssetScope& scope)
{
    const std::string defaultOrder = kDateOrder;
    // Writes the WHERE clause and hands the order back instead of appending it, because conditions
    // still have to go in between and sort descriptors may replace it.
    switch (q.kind) {
    case FetchKind::AssetsAll:
        b.add(kLibraryScope);
        order = defaultOrder;
        return;
    case FetchKind::AssetsWithIdentifiers:
        // The result comes in date order, not in the order of the given identifiers, and a
        // repeated identifier still gives its photo once.
        b.add(" WHERE a.trashed = 0 AND a.uuid IN (SELECT value FROM json_each(");
        b.value(jsonList(uuidsOf(q.strings, kAssetSuffix)));
        b.add("))");
        order = defaultOrder;
        return;
    case FetchKind::AssetsForKeywords:
        // EXISTS instead of a join returns a photo once even if it carries several of the listed
        // keywords.
        b.add(" WHERE a.trashed = 0 AND EXISTS (SELECT 1 FROM asset_keyword ak WHERE ak.asset_id = a.id AND "
              "ak.keyword_id IN (SELECT value FROM json_each(");
        b.value(jsonIds(q.rowIds));
        b.add(")))");
        order = defaultOrder;
        return;
    case FetchKind::AssetsInCollection:
    case FetchKind::KeyAssetsInCollection:
        if (!q.collection) {
            scope.empty = true;
            b.add(" WHERE 0");
            return;
        }
        order = addCollectionScope(b, *q.collection, q.options, scope);
        return;
    default:
        scope.empty = true;
        b.add(" WHERE 0");
        return;
    }
}

// Whether sort descriptors leave a fetch in the library's date order (oldest first, then by row): none of them is
// allowed, or the only allowed one is the capture date ascending.
bool keepsDateOrder(const QVector<PHSortDescriptor>& descriptors)
{
    // A single ascending date sort yields the same ORDER BY as kDateOrder, tie-break included.
    // With creationDate and then title, two are allowed and the answer is false, although the
    // second could only matter between equal dates.
    int allowed = 0;
    bool dateAscending = false;
    for (const PHSortDescriptor& descriptor : descriptors) {
        const char* column = assetSortColumn(descriptor.key);
        if (!column)
            continue;
        ++allowed;
        dateAscending = std::string_view(column) == "a.creation_date" && descriptor.ascending;
    }
    return allowed == 0 || (allowed == 1 && dateAscending);
}

// An album's first photo by capture date, without conditions: one step into the album's date index, which stops at
// the first photo not in the trash instead of sorting the album.
bool addFirstByDate(SqlBuilder& b, const FetchQuery& q)
{
    const PHAssetCollection* album = q.collection.get();
    const auto& descriptors = q.options.sortDescriptors();
    // Needed besides keepsDateOrder, which is also true when no descriptor is allowed. In that
    // case the album's own order applies, and it may be manual or by title.
    const bool byDate = std::any_of(descriptors.begin(), descriptors.end(),
                                    [](const PHSortDescriptor& d) { return assetSortColumn(d.key) != nullptr; });
    if (q.kind != FetchKind::KeyAssetsInCollection || !album || album->transientQuery()
        || album->assetCollectionType() != PHAssetCollectionType::Album || album->rowId() == 0
        || !q.options.predicate().isNull() || !q.options.internalPredicate().isNull() || q.options.usesCollectionOwnOrder()
        || !byDate || !keepsDateOrder(descriptors))
        return false;
    // INDEXED BY makes preparation fail when the index can't be used, instead of quietly falling
    // back to a slower plan. Ordering by the album row's creation_date matches the ordinary path
    // only while that column agrees with the photo's own date.
    b.add("SELECT a.id FROM album_asset aa INDEXED BY album_asset_by_date JOIN asset a ON a.id = aa.asset_id "
          "WHERE aa.album_id = ");
    b.value(album->rowId());
    b.add(" AND a.trashed = 0 ORDER BY aa.creation_date ASC, aa.asset_id ASC LIMIT 1");
    return true;
}

SqlBuilder buildAssetQuery(const FetchQuery& q, const std::vector<qint64>* among = nullptr)
{
    SqlBuilder b;
    // The shortcut is a finished statement ending in LIMIT 1, with no place for a row filter, so
    // it is skipped when the search is limited to given rows.
    if (!among && addFirstByDate(b, q))
        return b;
    // Must be set before any condition is compiled, since addHasKeyword reads it to choose its
    // form.
    b.fewRows = among != nullptr;
    b.add("SELECT a.id FROM asset a");
    std::string order;
    AssetScope scope;
    addAssetQueryScope(b, q, order, scope);
    addOptionPredicates(b, q.options);
    if (among) {
        // Filters the normal query down to the given rows, so scope, conditions and order stay
        // those of the full fetch.
        b.add(" AND a.id IN (SELECT value FROM json_each(");
        b.value(jsonIds(*among));
        b.add("))");
    }
    const bool keepOwnOrder = (q.kind == FetchKind::AssetsInCollection || q.kind == FetchKind::KeyAssetsInCollection)
        && q.options.usesCollectionOwnOrder();
    // The || matters: when the collection's own order is kept, addSortDescriptors must not run, as
    // it would append a second ORDER BY. Otherwise the scope's order is used only if no descriptor
    // was allowed.
    if (keepOwnOrder || !addSortDescriptors(b, q.options.sortDescriptors(), assetSortColumn, "a.id ASC"))
        b.sql += order;
    // Has to be the last clause, so that it keeps the first photo of whichever order was chosen.
    if (q.kind == FetchKind::KeyAssetsInCollection)
        b.add(" LIMIT 1");
    return b;
}

// Which collections count as user collections in folders and at the top level.
void addUserCollectionFilter(SqlBuilder& b, const PHFetchOptions& options)
{
    // The parenthesis stays open across the optional OR. Closed earlier, that OR would also admit
    // smart albums outside the requested parent.
    b.add(" AND (c.kind = 2 OR (c.type = 1 AND c.subtype = 2)");
    if (options.includeUserSmartAlbums())
        b.add(" OR c.subtype = 1000000204");
    b.add(")");
}

void addCollectionIdentifierPredicate(SqlBuilder& b, const PHFetchOptions& options)
{
    const PHPredicate& p = options.predicate();
    if (p.isNull())
        return;
    if (p.type() == PHPredicate::Type::Comparison && p.key() == PHPredicate::Key::LocalIdentifier
        && p.comparisonOperator() == PHPredicate::Operator::In) {
        QStringList uuids;
        // These queries can mix albums and folders, which have different suffixes, so uuidOf is
        // used instead of the filter on one suffix.
        for (const QString& identifier : p.value().toStringList())
            uuids.append(uuidOf(identifier));
        b.add(" AND c.uuid IN (SELECT value FROM json_each(");
        b.value(jsonList(uuids));
        b.add("))");
        return;
    }
    // Any other condition gives an empty result, with a note on stderr.
    std::fprintf(stderr, "Unsupported fetch condition: %s\n", qPrintable(p.predicateFormat()));
    b.add(" AND 0");
}

SqlBuilder buildCollectionQuery(const FetchQuery& q)
{
    SqlBuilder b;
    // Each case below writes a first condition without a leading AND, so that everything added
    // after the switch can start with one.
    b.add("SELECT c.id FROM collection c WHERE ");
    const char* order = " ORDER BY c.id ASC";
    switch (q.kind) {
    case FetchKind::AssetCollectionsWithIdentifiers:
        b.add("c.kind = 1 AND c.uuid IN (SELECT value FROM json_each(");
        b.value(jsonList(uuidsOf(q.strings, kAlbumSuffix)));
        b.add("))");
        break;
    case FetchKind::AssetCollectionsWithType:
        b.add("c.kind = 1 AND c.type = ");
        b.value(qint64(q.type));
        // A named subtype is taken as it is, whatever the options say. With Any, user smart albums
        // are left out unless the options include them.
        if (q.subtype != qint64(PHAssetCollectionSubtype::Any)) {
            b.add(" AND c.subtype = ");
            b.value(q.subtype);
        } else if (!q.options.includeUserSmartAlbums()) {
            b.add(" AND c.subtype != 1000000204");
        }
        order = " ORDER BY c.position ASC, c.id ASC";
        break;
    case FetchKind::AssetCollectionsContainingAsset:
        b.add("c.kind = 1 AND c.type = ");
        b.value(qint64(q.type));
        b.add(" AND c.id IN (SELECT album_id FROM album_asset WHERE asset_id = ");
        b.value(q.rowId);
        b.add(")");
        break;
    case FetchKind::CollectionListsWithIdentifiers:
        b.add("c.kind = 2 AND c.uuid IN (SELECT value FROM json_each(");
        b.value(jsonList(uuidsOf(q.strings, kFolderSuffix)));
        b.add("))");
        break;
    case FetchKind::CollectionListsContainingCollection:
        // The subquery gives one parent at most. For a collection at the top level it is NULL, the
        // comparison is never true, and the result is empty.
        b.add("c.kind = 2 AND c.id = (SELECT parent_id FROM collection WHERE id = ");
        b.value(q.rowId);
        b.add(")");
        break;
    case FetchKind::TopLevelUserCollections:
        // IS NULL is required here: the `= ?` form used for CollectionsInList can't find rows
        // without a parent.
        b.add("c.parent_id IS NULL");
        addUserCollectionFilter(b, q.options);
        order = " ORDER BY c.position ASC, c.id ASC";
        break;
    case FetchKind::CollectionsInList:
        b.add("c.parent_id = ");
        b.value(q.rowId);
        addUserCollectionFilter(b, q.options);
        order = " ORDER BY c.position ASC, c.id ASC";
        break;
    default:
        b.add("0");
        break;
    }
    // Conditions first, then the sort: an AND after ORDER BY would not parse.
    addCollectionIdentifierPredicate(b, q.options);
    if (!addSortDescriptors(b, q.options.sortDescriptors(), collectionSortColumn, "c.id ASC"))
        b.add(order);
    return b;
}

// The keyword fetches' own condition and order (shared by the per-photo fetch and the batch title read).
void addKeywordOptions(SqlBuilder& b, const PHFetchOptions& options);
// The condition alone (the grouped count has no order of its own).
void addKeywordCondition(SqlBuilder& b, const PHFetchOptions& options);

SqlBuilder buildKeywordQuery(const FetchQuery& q)
{
    SqlBuilder b;
    b.add("SELECT k.id FROM keyword k WHERE ");
    switch (q.kind) {
    case FetchKind::KeywordsAll:
        b.add("1");
        break;
    case FetchKind::KeywordsWithTitles:
        b.add("k.title IN (SELECT value FROM json_each(");
        b.value(jsonList(q.strings));
        b.add("))");
        break;
    case FetchKind::KeywordsWithIdentifiers:
        b.add("k.uuid IN (SELECT value FROM json_each(");
        b.value(jsonList(uuidsOf(q.strings, kKeywordSuffix)));
        b.add("))");
        break;
    case FetchKind::KeywordsForAsset:
        b.add("k.id IN (SELECT keyword_id FROM asset_keyword WHERE asset_id = ");
        b.value(q.rowId);
        b.add(")");
        break;
    default:
        b.add("0");
        break;
    }
    addKeywordOptions(b, q.options);
    return b;
}

void addKeywordOptions(SqlBuilder& b, const PHFetchOptions& options)
{
    // The text before this must end inside a WHERE clause and name the keyword table `k`.
    addKeywordCondition(b, options);
    if (!addSortDescriptors(b, options.sortDescriptors(),
                            [](const QString& key) -> const char* {
                                // Having no captures, this lambda converts to the plain function
                                // pointer addSortDescriptors takes.
                                return key == QLatin1String("title") ? "k.title" : nullptr;
                            },
                            "k.id ASC"))
        b.add(" ORDER BY k.id ASC");
}

void addKeywordCondition(SqlBuilder& b, const PHFetchOptions& options)
{
    const PHPredicate& p = options.predicate();
    if (!p.isNull()) {
        // Only a list of identifiers is understood here; another kind of condition makes the fetch
        // empty instead of being ignored.
        if (p.type() == PHPredicate::Type::Comparison && p.key() == PHPredicate::Key::LocalIdentifier
            && p.comparisonOperator() == PHPredicate::Operator::In) {
            b.add(" AND k.uuid IN (SELECT value FROM json_each(");
            b.value(jsonList(uuidsOf(p.value().toStringList(), kKeywordSuffix)));
            b.add("))");
        } else {
            b.add(" AND 0");
        }
    }
}

SqlBuilder buildQuery(const FetchQuery& q)
{
    switch (q.entity()) {
    case PHObjectKind::Asset: return buildAssetQuery(q);
    case PHObjectKind::Keyword: return buildKeywordQuery(q);
    default: return buildCollectionQuery(q);
    }
}

} // namespace

PHObjectKind FetchQuery::entity() const
{
    switch (kind) {
    case FetchKind::AssetsAll:
    case FetchKind::AssetsWithIdentifiers:
    case FetchKind::AssetsInCollection:
    case FetchKind::KeyAssetsInCollection:
    case FetchKind::AssetsForKeywords:
        return PHObjectKind::Asset;
    case FetchKind::AssetCollectionsWithIdentifiers:
    case FetchKind::AssetCollectionsWithType:
    case FetchKind::AssetCollectionsContainingAsset:
        return PHObjectKind::AssetCollection;
    case FetchKind::CollectionListsWithIdentifiers:
    case FetchKind::CollectionListsContainingCollection:
        return PHObjectKind::CollectionList;
    case FetchKind::TopLevelUserCollections:
    case FetchKind::CollectionsInList:
        return PHObjectKind::CollectionList; // mixed: albums and folders share the collection table
    case FetchKind::KeywordsAll:
    case FetchKind::KeywordsWithTitles:
    case FetchKind::KeywordsWithIdentifiers:
    case FetchKind::KeywordsForAsset:
        return PHObjectKind::Keyword;
    }
    // A kind not listed above is treated as an asset fetch, for which addAssetQueryScope then
    // writes "WHERE 0".
    return PHObjectKind::Asset;
}

// Gives the text with its placeholders only; the bound values are not part of it.
std::string querySql(const FetchQuery& query) { return buildQuery(query).sql; }

namespace {

bool usesKeywords(const PHPredicate& p)
{
    // Searches the whole condition tree and stops at the first keyword count it finds.
    if (p.isNull())
        return false;
    if (p.type() == PHPredicate::Type::KeywordCount)
        return true;
    for (const PHPredicate& child : p.subpredicates())
        if (usesKeywords(child))
            return true;
    return false;
}

// What an asset query's rows depend on beyond each row's own columns and keyword links; false when it depends on
// something else (the clock, a limit).
bool addRowDependencies(const FetchQuery& q, RowDependencies& dependencies)
{
    // Flags are only ever switched on, because the recursive call for a transient collection adds
    // to the same object.
    dependencies.keywordTitles = dependencies.keywordTitles || usesKeywords(q.options.predicate())
        || usesKeywords(q.options.internalPredicate());
    switch (q.kind) {
    case FetchKind::AssetsAll:
    case FetchKind::AssetsWithIdentifiers:
    case FetchKind::AssetsForKeywords:
        return true;
    case FetchKind::AssetsInCollection:
        if (!q.collection)
            return false;
        // Only one step of nesting is followed: a transient query that itself reads a collection
        // is refused, which also bounds the recursion.
        if (const auto& transient = q.collection->transientQuery())
            return transient->kind != FetchKind::AssetsInCollection && addRowDependencies(*transient, dependencies);
        if (q.collection->assetCollectionSubtype() == PHAssetCollectionSubtype::SmartAlbumRecentlyAdded)
            return false;
        // Membership, order or rule live in the collection's own row or its links, so a change
        // there can alter the result while the photos stay the same.
        dependencies.collections = true;
        dependencies.keywordTitles = dependencies.keywordTitles || usesKeywords(q.collection->smartRule());
        return true;
    default:
        return false;
    }
}

// The AssetColumn flags a predicate's conditions read.
unsigned predicateColumns(const PHPredicate& p)
{
    if (p.isNull())
        return 0;
    // Keys without a flag here, such as dates or media type, add nothing to the mask.
    unsigned columns = 0;
    if (p.type() == PHPredicate::Type::KeywordCount)
        columns |= KeywordLinksColumn;
    if (p.type() == PHPredicate::Type::Comparison) {
        if (p.key() == PHPredicate::Key::Favorite)
            columns |= FavoriteColumn;
        else if (p.key() == PHPredicate::Key::LocationData)
            columns |= LocationColumns;
    }
    for (const PHPredicate& child : p.subpredicates())
        columns |= predicateColumns(child);
    return columns;
}

unsigned sortColumns(const QVector<PHSortDescriptor>& descriptors)
{
    unsigned columns = 0;
    for (const PHSortDescriptor& descriptor : descriptors) {
        const char* column = assetSortColumn(descriptor.key);
        if (!column)
            continue;
        // Only title and favourite sorts are reported; other sort columns leave the mask as it is.
        if (std::strcmp(column, "a.title") == 0)
            columns |= TitleColumn;
        else if (std::strcmp(column, "a.favorite") == 0)
            columns |= FavoriteColumn;
    }
    return columns;
}

// With all bits set, a test for any column succeeds. It serves as the cautious answer wherever the
// columns can't be worked out.
constexpr unsigned kEveryColumn = ~0u;

unsigned queryColumns(const FetchQuery& q, int depth)
{
    // Stops a chain of nested transient queries by assuming that every column is read.
    if (depth > 8)
        return kEveryColumn;
    unsigned columns = predicateColumns(q.options.predicate()) | predicateColumns(q.options.internalPredicate())
        | sortColumns(q.options.sortDescriptors());
    switch (q.kind) {
    case FetchKind::AssetsAll:
    case FetchKind::AssetsWithIdentifiers:
        return columns;
    case FetchKind::AssetsForKeywords:
        return columns | KeywordLinksColumn;
    case FetchKind::AssetsInCollection:
        if (!q.collection)
            return kEveryColumn;
        // The outer fetch's columns are merged with those of the inner query, since the conditions
        // of both end up in one statement.
        if (const auto& transient = q.collection->transientQuery())
            return transient->kind == FetchKind::AssetsInCollection ? kEveryColumn : columns | queryColumns(*transient, depth + 1);
        switch (q.collection->assetCollectionSubtype()) {
        case PHAssetCollectionSubtype::SmartAlbumUserLibrary:
        case PHAssetCollectionSubtype::SmartAlbumGeneric:
            return columns;
        case PHAssetCollectionSubtype::SmartAlbumUserSmartAlbum:
            return columns | predicateColumns(q.collection->smartRule());
        default:
            break;
        }
        if (q.collection->assetCollectionType() != PHAssetCollectionType::Album)
            return kEveryColumn;
        // Of the album orders, only the one by title reads a column reported here. Recently added
        // never gets this far unless its type is Album.
        return columns | (q.collection->customSortKey() == PHAlbumSortKey::Title ? TitleColumn : 0u);
    default:
        return kEveryColumn;
    }
}

} // namespace

unsigned assetColumnsRead(const FetchQuery& query)
{
    if (query.entity() != PHObjectKind::Asset)
        return kEveryColumn;
    return queryColumns(query, 0);
}

std::optional<RowDependencies> rowDependencies(const FetchQuery& query)
{
    RowDependencies dependencies;
    // No value means the dependencies can't be described, which differs from a value with no flag
    // set: such a result depends on nothing beyond the rows themselves.
    if (query.entity() != PHObjectKind::Asset || !addRowDependencies(query, dependencies))
        return std::nullopt;
    return dependencies;
}

namespace {

// Prepares the builder's text and binds its values; an invalid statement leaves the message in `error`.
SqlStatement prepareBound(SqlConnection& db, const SqlBuilder& b, QString* error)
{
    // The readers check lastError after their loop, so an error left by an earlier statement must
    // be cleared or it would be taken for this one's.
    db.clearLastError();
    auto statement = db.prepare(b.sql);
    if (!statement.isValid()) {
        if (error)
            *error = db.lastError();
        return statement;
    }
    // SQLite numbers parameters from 1, in the order the placeholders appear in the text.
    int index = 1;
    for (const BindValue& value : b.binds) {
        if (std::holds_alternative<qint64>(value))
            statement.bind(index, std::get<qint64>(value));
        else if (std::holds_alternative<double>(value))
            statement.bind(index, std::get<double>(value));
        else if (std::holds_alternative<QString>(value))
            statement.bind(index, std::get<QString>(value));
        else
            statement.bindNull(index);
        ++index;
    }
    return statement;
}

// The first column of every row, in order; nothing when the read fails, with the message in `error`.
std::vector<qint64> readIds(SqlConnection& db, const SqlBuilder& b, QString* error)
{
    std::vector<qint64> ids;
    auto statement = prepareBound(db, b, error);
    if (!statement.isValid())
        return ids;
    while (statement.next())
        ids.push_back(statement.int64(0));
    // next() returns false at the end of the rows and also on failure, so only the error text
    // tells them apart. A partial list is dropped, as it would look like a complete one.
    if (!db.lastError().isEmpty()) {
        if (error)
            *error = db.lastError();
        ids.clear();
    }
    return ids;
}

// A bound list of row ids, written directly: a JSON document of 100,000 numbers costs more than the read itself.
QString idList(const std::vector<qint64>& ids)
{
    QString list;
    // Eight characters per id is only a starting capacity; the string grows if ids are longer. The
    // ids 3 and 7 become "[3,7]", and an empty list becomes "[]".
    list.reserve(int(ids.size()) * 8 + 2);
    list += QLatin1Char('[');
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        list += QString::number(ids[i]);
    }
    list += QLatin1Char(']');
    return list;
}

SqlBuilder buildKeywordTitlesQuery(const std::vector<qint64>& assetIds, const PHFetchOptions& options)
{
    // One bound list of photo ids; the keyword fetches' own condition and order keep each photo's titles in the
    // order its own keyword fetch gives.
    SqlBuilder b;
    b.add("SELECT ak.asset_id, k.title, k.id FROM asset_keyword ak JOIN keyword k ON k.id = ak.keyword_id "
          "WHERE ak.asset_id IN (SELECT value FROM json_each(");
    b.value(idList(assetIds));
    b.add("))");
    // Sorting applies to the whole result, so rows of different photos can be interleaved. The
    // photo id in the first column tells them apart.
    addKeywordOptions(b, options);
    return b;
}

SqlBuilder buildKeywordTitleCountsQuery(const std::vector<qint64>& assetIds, const PHFetchOptions& options)
{
    // Counted per keyword first (integers, no text touched per pair), then the few keyword rows give their titles;
    // a photo carrying two keywords of one title counts once for it, so titles shared by several keywords are
    // counted over distinct photos, starting from those keywords (CROSS JOIN keeps that order) so that the usual
    // case, no shared title, reads the photos' keywords only once.
    SqlBuilder b;
    // DISTINCT keeps a repeated id from being counted twice. Example: keyword A "Sea" is on photos
    // 1 and 2, keyword B "Sea" on 2, keyword C "Sky" on 1. The counts per keyword are 2, 1 and 1;
    // Sky has sharing 1 and is returned as it is, while Sea has sharing 2 and is recounted over
    // distinct photos, giving 2 instead of 3.
    b.add("WITH picked(asset_id) AS (SELECT DISTINCT value FROM json_each(");
    b.value(idList(assetIds));
    b.add(")), per_keyword(keyword_id, n) AS (SELECT ak.keyword_id, COUNT(*) FROM picked p "
          "JOIN asset_keyword ak ON ak.asset_id = p.asset_id GROUP BY ak.keyword_id), "
          "titled AS (SELECT k.id, k.title, pk.n, COUNT(*) OVER (PARTITION BY k.title) AS sharing "
          "FROM per_keyword pk JOIN keyword k ON k.id = pk.keyword_id WHERE k.title IS NOT NULL");
    // Lands in the WHERE of `titled`. Window functions run after WHERE, so `sharing` counts only
    // the keywords that pass this condition.
    addKeywordCondition(b, options);
    b.add(") SELECT title, n FROM titled WHERE sharing = 1 "
          "UNION ALL SELECT k.title, COUNT(DISTINCT ak.asset_id) FROM titled k "
          "CROSS JOIN asset_keyword ak ON ak.keyword_id = k.id "
          "WHERE k.sharing > 1 AND ak.asset_id IN (SELECT asset_id FROM picked) GROUP BY k.title");
    return b;
}

// The rows a condition holds for, and those it fails for: under SQL's rules a comparison with a missing value is
// neither, and NOT keeps it neither, so the two sets are kept apart where a condition can be unknown.
struct Truth {
    // A row is never in both sets. A photo without a date tested against a date is in neither, and
    // stays in neither under Not.
    RowBits yes;
    RowBits no;
};

// A condition that may be unknown for some rows (a date compared while a photo has none).
bool canBeUnknown(const PHPredicate& p)
{
    // For a date tested against nil the SQL is IS NULL, which is always true or false. Conditions
    // reported as certain get their `no` set by inversion instead of a second read.
    if (p.type() != PHPredicate::Type::Comparison || p.key() != PHPredicate::Key::CreationDate)
        return false;
    const QVariant value = p.value();
    return value.isValid() && !value.isNull();
}

bool readRows(SqlConnection& db, const SqlBuilder& b, RowBits& rows, QString* error)
{
    auto statement = prepareBound(db, b, error);
    if (!statement.isValid())
        return false;
    // Row ids serve directly as bit positions. Bits are only added, so the caller passes in an
    // empty set.
    while (statement.next())
        rows.set(statement.int64(0));
    if (!db.lastError().isEmpty()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

// The rows of one condition that is not a group: photos carrying a keyword come from the keyword index (every photo
// of a keyword in one range of it); other conditions from the photo rows' own index.
bool evaluateLeaf(SqlConnection& db, const PHPredicate& p, size_t size, Truth& truth, QString* error)
{
    truth.yes = RowBits(size);
    if (p.type() == PHPredicate::Type::KeywordCount && (asksForAny(p) || asksForNone(p))) {
        SqlBuilder match;
        if (operatorSql(p.countOperator()) && addKeywordMatch(match, p)) {
            SqlBuilder b;
            b.add("SELECT ak.asset_id FROM asset_keyword ak WHERE ak.keyword_id IN (");
            b.sql += match.sql;
            b.binds = match.binds;
            b.add(")");
            if (!readRows(db, b, truth.yes, error))
                return false;
            // The query finds carriers in both cases, and absence is the complement. With size 4
            // and only row 2 carrying the keyword, "none" gives yes = {0, 1, 3} and no = {2}.
            if (asksForNone(p))
                truth.yes.invert();
            truth.no = truth.yes;
            truth.no.invert();
            return true;
        }
    }
    // The columns conditions test are in the date index, a tenth of the rows' width, and the favourite flag in an
    // index of its own; left to itself the planner walks another index and reads every row. Photos named by
    // identifier are looked up instead.
    const bool comparison = p.type() == PHPredicate::Type::Comparison;
    // Each variant ends in an open AND, to which the lambda adds the condition in parentheses.
    // With INDEXED BY the named index must exist, or the statement can't be prepared.
    const char* select = "SELECT a.id FROM asset a INDEXED BY asset_by_creation WHERE a.trashed = 0 AND ";
    if (comparison && p.key() == PHPredicate::Key::LocalIdentifier)
        select = "SELECT a.id FROM asset a WHERE a.trashed = 0 AND ";
    else if (comparison && p.key() == PHPredicate::Key::Favorite)
        select = "SELECT a.id FROM asset a INDEXED BY asset_by_favorite WHERE a.trashed = 0 AND ";
    // Running the condition a second time inside NOT finds the rows where it is definitely false;
    // unknown rows are missing from both reads.
    const auto leaf = [&](bool negated, RowBits& rows) {
        SqlBuilder b;
        b.add(select);
        b.add(negated ? "NOT (" : "(");
        compileAssetPredicate(b, p);
        b.add(")");
        return readRows(db, b, rows, error);
    };
    if (!leaf(false, truth.yes))
        return false;
    if (canBeUnknown(p)) {
        truth.no = RowBits(size);
        return leaf(true, truth.no);
    }
    truth.no = truth.yes;
    // Inversion also sets bits for trashed photos and for ids with no row. The sets are therefore
    // meaningful only for ids already known to be photos of the library.
    truth.no.invert();
    return true;
}

bool evaluate(SqlConnection& db, const PHPredicate& p, size_t size, Truth& truth, QString* error)
{
    // Follows the same tree as compileAssetPredicate, empty groups included, but combines sets in
    // memory so that each leaf can use the index that suits it.
    switch (p.type()) {
    case PHPredicate::Type::Comparison:
    case PHPredicate::Type::KeywordCount:
        return evaluateLeaf(db, p, size, truth, error);
    case PHPredicate::Type::Not: {
        if (p.subpredicates().isEmpty()) {
            truth = {RowBits(size), RowBits(size, true)};
            return true;
        }
        Truth inner;
        if (!evaluate(db, p.subpredicates().first(), size, inner, error))
            return false;
        // Not swaps the two sets. Inverting `yes` instead would wrongly match the unknown rows.
        truth = {std::move(inner.no), std::move(inner.yes)};
        return true;
    }
    case PHPredicate::Type::And:
    case PHPredicate::Type::Or: {
        const bool all = p.type() == PHPredicate::Type::And;
        // Starts from the neutral value: And begins with every bit in `yes`, Or with every bit in
        // `no`, so a group without children gives 1 or 0 as in the compiled SQL.
        truth = {RowBits(size, all), RowBits(size, !all)};
        for (const PHPredicate& child : p.subpredicates()) {
            Truth part;
            if (!evaluate(db, child, size, part, error))
                return false;
            // And is true where all children are true and false where any one is false. If a photo
            // isn't a favourite and its date test is unknown, it still lands in `no`, just as
            // FALSE AND NULL is FALSE in SQL.
            if (all) {
                truth.yes.intersect(part.yes);
                truth.no.unite(part.no);
            } else {
                truth.yes.unite(part.yes);
                truth.no.intersect(part.no);
            }
        }
        return true;
    }
    }
    return false;
}

} // namespace

RowBits::RowBits(size_t size, bool set)
    : m_size(size), m_words((size + 63) / 64, set ? ~quint64(0) : quint64(0))
{
}

void RowBits::invert()
{
    // Spare bits past the size flip too, so a loop over the words must not read them as rows.
    for (quint64& word : m_words)
        word = ~word;
}

void RowBits::intersect(const RowBits& other)
{
    // Stops at the shorter of the two sets and leaves any further words as they were. The sets
    // combined here are created with one common size.
    for (size_t i = 0; i < m_words.size() && i < other.m_words.size(); ++i)
        m_words[i] &= other.m_words[i];
}

void RowBits::unite(const RowBits& other)
{
    for (size_t i = 0; i < m_words.size() && i < other.m_words.size(); ++i)
        m_words[i] |= other.m_words[i];
}

std::optional<std::vector<PHPredicate>> libraryOrderConditions(const FetchQuery& query)
{
    // An empty list is a real answer: the fetch is the whole library in date order, without
    // conditions. No value means the fetch has another scope or order.
    std::vector<PHPredicate> conditions;
    const auto addOptions = [&](const PHFetchOptions& options) {
        if (!options.predicate().isNull())
            conditions.push_back(options.predicate());
        if (!options.internalPredicate().isNull())
            conditions.push_back(options.internalPredicate());
    };
    if (query.kind == FetchKind::AssetsAll) {
        if (!keepsDateOrder(query.options.sortDescriptors()))
            return std::nullopt;
        addOptions(query.options);
        return conditions;
    }
    // A transient collection of the whole library keeps the date order whatever its own sort says.
    if (query.kind == FetchKind::AssetsInCollection && query.collection && query.collection->transientQuery()
        && query.collection->transientQuery()->kind == FetchKind::AssetsAll) {
        // Keeping the collection's own order is fine here, because for this transient query that
        // order is the date order.
        if (!query.options.usesCollectionOwnOrder() && !keepsDateOrder(query.options.sortDescriptors()))
            return std::nullopt;
        // Both sets of conditions apply, matching the compiled query, which joins them with AND.
        addOptions(query.collection->transientQuery()->options);
        addOptions(query.options);
        return conditions;
    }
    return std::nullopt;
}

std::optional<RowBits> rowsMatching(SqlConnection& db, const std::vector<PHPredicate>& conditions, size_t size,
                                    QString* error)
{
    // Starting with every bit set makes an empty list of conditions keep all rows.
    RowBits rows(size, true);
    for (const PHPredicate& condition : conditions) {
        Truth truth;
        if (!evaluate(db, condition, size, truth, error))
            return std::nullopt;
        // Only definite matches survive; false and unknown rows drop out alike, as they do in a
        // WHERE clause.
        rows.intersect(truth.yes);
    }
    return rows;
}

std::vector<qint64> runQuery(SqlConnection& db, const FetchQuery& query, QString* error)
{
    return readIds(db, buildQuery(query), error);
}

std::vector<qint64> runLibraryOrderPart(SqlConnection& db, const LibraryOrderPart& part, QString* error)
{
    SqlBuilder b;
    b.add("SELECT a.id FROM asset a");
    b.add(kLibraryScope);
    // The undated part ignores `from` and `to`. As NULL dates sort first, it goes before the dated
    // parts when the parts are put together.
    if (part.undated) {
        b.add(" AND a.creation_date IS NULL");
    } else {
        b.add(" AND a.creation_date IS NOT NULL");
        // The range includes `from` and excludes `to`, so neighbouring parts neither share nor
        // lose a photo: with a boundary at 1000, a photo dated exactly 1000 falls in the later
        // part. A missing bound leaves that side open.
        if (part.from) {
            b.add(" AND a.creation_date >= ");
            b.value(*part.from);
        }
        if (part.to) {
            b.add(" AND a.creation_date < ");
            b.value(*part.to);
        }
    }
    b.add(kDateOrder);
    return readIds(db, b, error);
}

std::vector<qint64> runQueryAmong(SqlConnection& db, const FetchQuery& query, const std::vector<qint64>& rows,
                                  QString* error)
{
    std::vector<qint64> ids;
    // The ids come back in the query's order, not in the order of `rows`, and given rows that the
    // query doesn't match are absent.
    auto statement = prepareBound(db, buildAssetQuery(query, &rows), error);
    if (!statement.isValid())
        return ids;
    while (statement.next())
        ids.push_back(statement.int64(0));
    if (!db.lastError().isEmpty() && error)
        *error = db.lastError();
    return ids;
}

std::vector<AssetKeywordTitle> runKeywordTitlesQuery(SqlConnection& db, const std::vector<qint64>& assetIds,
                                                     const PHFetchOptions& options, QString* error)
{
    std::vector<AssetKeywordTitle> rows;
    auto statement = prepareBound(db, buildKeywordTitlesQuery(assetIds, options), error);
    if (!statement.isValid())
        return rows;
    while (statement.next())
        rows.push_back({statement.int64(0), statement.optionalText(1), statement.int64(2)});
    if (!db.lastError().isEmpty()) {
        if (error)
            *error = db.lastError();
        rows.clear();
    }
    return rows;
}

std::vector<std::pair<QString, qint64>> runKeywordTitleCountsQuery(SqlConnection& db, const std::vector<qint64>& assetIds,
                                                                  const PHFetchOptions& options, QString* error)
{
    std::vector<std::pair<QString, qint64>> rows;
    auto statement = prepareBound(db, buildKeywordTitleCountsQuery(assetIds, options), error);
    if (!statement.isValid())
        return rows;
    while (statement.next())
        if (const std::optional<QString> title = statement.optionalText(0))
            rows.emplace_back(*title, statement.int64(1));
    // As in readIds, a failure partway drops the rows already read, so that partial counts can't
    // pass for final ones.
    if (!db.lastError().isEmpty()) {
        if (error)
            *error = db.lastError();
        rows.clear();
    }
    return rows;
}

} // namespace PhotosInternal
