/*
 * Presents the tracks as a flat, display-only table. It keeps a reference to the caller's vector,
 * which must outlive the model, and formats dates on each request, so reload() only has to
 * announce a change.
 */
#include "geotagging/views/TrackLogTracksTableModel.h"

#include "geotagging/views/TrackLogSheetStrings.h"

TrackLogTracksTableModel::TrackLogTracksTableModel(const std::vector<GPXTrack>& tracks, DateFormatter formatDate,
                                                   QObject* parent)
    : QAbstractTableModel(parent), m_tracks(tracks), m_formatDate(std::move(formatDate))
{
}

int TrackLogTracksTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children; only the root has rows.
    return parent.isValid() ? 0 : int(m_tracks.size());
}

int TrackLogTracksTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TrackLogTracksTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_tracks.size()) || role != Qt::DisplayRole)
        return {};
    const GPXTrack& track = m_tracks[std::size_t(index.row())];
    switch (index.column()) {
    case Name:
        return track.name.value_or(QString());
    case BeginDate:
        // A track without a begin date leaves the cell empty, and the formatter is not called.
        return track.beginDate ? m_formatDate(*track.beginDate) : QVariant();
    case EndDate:
        return track.endDate ? m_formatDate(*track.endDate) : QVariant();
    case SegmentCount:
        return qlonglong(track.segments.size());
    default:
        return {};
    }
}

QVariant TrackLogTracksTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return TrackLogSheetStrings::columnName();
    case BeginDate:
        return TrackLogSheetStrings::columnBegin();
    case EndDate:
        return TrackLogSheetStrings::columnEnd();
    case SegmentCount:
        return TrackLogSheetStrings::columnSegments();
    default:
        return {};
    }
}

void TrackLogTracksTableModel::reload()
{
    // An empty table has no last row to name, hence the test. With three tracks the signal covers
    // rows 0 to 2 of the two date columns; a changed number of rows is not announced.
    if (!m_tracks.empty())
        emit dataChanged(index(0, BeginDate), index(int(m_tracks.size()) - 1, EndDate));
}
