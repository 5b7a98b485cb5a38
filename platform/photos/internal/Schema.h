#pragma once

namespace PhotosInternal {

// The version this build writes and reads. Older libraries are upgraded on open (kUpgrades); newer ones are refused.
inline constexpr int kSchemaVersion = 3;
// Written into every library so that a foreign SQLite file is told apart from an old library.
inline constexpr const char* kLibraryFormat = "morvane.photolibrary";

// Dates are INTEGER milliseconds since 1970 UTC. `version` columns count changes of a row; change details use them
// to tell changed objects from unchanged ones.
inline constexpr const char* kSchemaSql = R"SQL(
CREATE TABLE meta (key TEXT PRIMARY KEY, value) WITHOUT ROWID;

CREATE TABLE asset (
    id INTEGER PRIMARY KEY,
    uuid TEXT NOT NULL UNIQUE,
    title TEXT,
    caption TEXT,
    original_filename TEXT,
    original_path TEXT NOT NULL DEFAULT '',
    file_size INTEGER,
    uti TEXT NOT NULL DEFAULT '',
    content_key TEXT,
    creation_date INTEGER,
    modification_date INTEGER,
    added_date INTEGER NOT NULL,
    media_type INTEGER NOT NULL DEFAULT 1,
    source_type INTEGER NOT NULL DEFAULT 1,
    favorite INTEGER NOT NULL DEFAULT 0,
    adjustments_state INTEGER NOT NULL DEFAULT 0,
    pixel_width INTEGER NOT NULL DEFAULT 0,
    pixel_height INTEGER NOT NULL DEFAULT 0,
    duration REAL NOT NULL DEFAULT 0,
    locally_available INTEGER NOT NULL DEFAULT 1,
    latitude REAL,
    longitude REAL,
    altitude REAL,
    horizontal_accuracy REAL,
    vertical_accuracy REAL,
    course REAL,
    speed REAL,
    location_date INTEGER,
    time_zone TEXT,
    camera_make TEXT,
    camera_model TEXT,
    lens_make TEXT,
    lens_model TEXT,
    focal_length REAL,
    focal_length_35mm REAL,
    aperture REAL,
    exposure_time REAL,
    exposure_bias REAL,
    iso INTEGER,
    flash_fired INTEGER,
    revgeo_valid INTEGER NOT NULL DEFAULT 0,
    revgeo_address TEXT,
    revgeo_place_names TEXT,
    trashed INTEGER NOT NULL DEFAULT 0,
    trashed_date INTEGER,
    version INTEGER NOT NULL DEFAULT 0,
    orientation INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX asset_by_added ON asset (added_date, id) WHERE trashed = 0;
CREATE INDEX asset_by_content ON asset (content_key);
CREATE INDEX asset_by_path ON asset (original_path);

CREATE TABLE keyword (
    id INTEGER PRIMARY KEY,
    uuid TEXT NOT NULL UNIQUE,
    title TEXT,
    shortcut TEXT,
    version INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE asset_keyword (
    asset_id INTEGER NOT NULL REFERENCES asset(id) ON DELETE CASCADE,
    keyword_id INTEGER NOT NULL REFERENCES keyword(id) ON DELETE CASCADE,
    PRIMARY KEY (asset_id, keyword_id)
) WITHOUT ROWID;
CREATE INDEX asset_keyword_by_keyword ON asset_keyword (keyword_id, asset_id);

CREATE TABLE collection (
    id INTEGER PRIMARY KEY,
    uuid TEXT NOT NULL UNIQUE,
    kind INTEGER NOT NULL,
    type INTEGER NOT NULL,
    subtype INTEGER NOT NULL,
    title TEXT,
    parent_id INTEGER REFERENCES collection(id) ON DELETE CASCADE,
    position INTEGER NOT NULL DEFAULT 0,
    custom_sort_key INTEGER NOT NULL DEFAULT 0,
    custom_sort_ascending INTEGER NOT NULL DEFAULT 1,
    owned INTEGER NOT NULL DEFAULT 1,
    can_contribute INTEGER NOT NULL DEFAULT 1,
    smart_rule TEXT,
    creation_date INTEGER NOT NULL,
    version INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX collection_by_parent ON collection (parent_id, position);

CREATE TABLE album_asset (
    album_id INTEGER NOT NULL REFERENCES collection(id) ON DELETE CASCADE,
    asset_id INTEGER NOT NULL REFERENCES asset(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    creation_date INTEGER, -- the photo's, kept by the triggers of kAlbumDateSql
    PRIMARY KEY (album_id, asset_id)
) WITHOUT ROWID;
CREATE INDEX album_asset_by_position ON album_asset (album_id, position);
CREATE INDEX album_asset_by_asset ON album_asset (asset_id);
)SQL";

// Each album member carries its photo's capture date, so that an album's first photo by date (its key photo) is
// one step into an index instead of a sort of the whole album.
inline constexpr const char* kAlbumDateSql = R"SQL(
CREATE INDEX album_asset_by_date ON album_asset (album_id, creation_date, asset_id);
CREATE TRIGGER album_asset_date AFTER INSERT ON album_asset WHEN NEW.creation_date IS NULL BEGIN
    UPDATE album_asset SET creation_date = (SELECT creation_date FROM asset WHERE id = NEW.asset_id)
    WHERE album_id = NEW.album_id AND asset_id = NEW.asset_id;
END;
CREATE TRIGGER asset_date_in_albums AFTER UPDATE OF creation_date ON asset
WHEN OLD.creation_date IS NOT NEW.creation_date BEGIN
    UPDATE album_asset SET creation_date = NEW.creation_date WHERE asset_id = NEW.id;
END;
)SQL";

// The few photos that are not of the user's own library, so that asking whether a selection holds any is one step
// into an index instead of a walk over every row. Made on open when missing: programs that do not know it keep it
// current all the same, so the schema version stays.
inline constexpr const char* kForeignIndexSql =
    "CREATE INDEX IF NOT EXISTS asset_foreign ON asset (id) WHERE source_type != 1";

// The located photos' coordinates beside their row ids, so that pinning every photo of a large selection reads a
// narrow index instead of the wide rows. Made on open when missing, as the index above.
inline constexpr const char* kLocatedIndexSql =
    "CREATE INDEX IF NOT EXISTS asset_located ON asset (id, latitude, longitude) "
    "WHERE trashed = 0 AND latitude IS NOT NULL AND longitude IS NOT NULL";

// Covers the library order and the flags filters test, so whole-library fetches never touch the wide rows. The
// favourite flag is not among them: flagging most photos of a large library would move every entry of this index,
// in date order, one random page at a time. Libraries made before hold the flag here; opening one makes this index
// again without it (`kDateIndexFlagColumn` tells them).
inline constexpr const char* kDateIndexSql =
    "CREATE INDEX asset_by_creation ON asset (creation_date, id, source_type, adjustments_state, media_type, latitude) "
    "WHERE trashed = 0";
inline constexpr const char* kDateIndexFlagColumn = "favorite";
// The favourite flag beside the row ids, so that flagging many photos moves its entries in row order and a filter on
// the flag reads this narrow index. Made on open when missing, as the indexes above.
inline constexpr const char* kFavoriteIndexSql =
    "CREATE INDEX IF NOT EXISTS asset_by_favorite ON asset (favorite, id) WHERE trashed = 0";

// The statements that bring a library of the previous version to `version`, applied in order.
struct SchemaUpgrade {
    int version;
    const char* sql;
};
inline constexpr SchemaUpgrade kUpgrades[] = {
    // Photos imported before orientation was kept count as upright, as they were shown until then.
    {2, "ALTER TABLE asset ADD COLUMN orientation INTEGER NOT NULL DEFAULT 1"},
    // Album members carry their photo's capture date (two steps of one version: the column, then kAlbumDateSql).
    {3, "ALTER TABLE album_asset ADD COLUMN creation_date INTEGER;"
        "UPDATE album_asset SET creation_date = (SELECT creation_date FROM asset WHERE id = album_asset.asset_id)"},
    {3, kAlbumDateSql},
};

} // namespace PhotosInternal
