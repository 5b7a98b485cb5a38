#pragma once

#include "geotagging/GPXTrack.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

// The setup sheet's table of tracks: one row per track in the log's order (never re-sorted), with its name, begin
// and end in the camera's zone, and its number of segments.
class TrackLogTracksTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, BeginDate, EndDate, SegmentCount, ColumnCount };
    using DateFormatter = std::function<QString(double instant)>;
    TrackLogTracksTableModel(const std::vector<GPXTrack>& tracks, DateFormatter formatDate, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The dates follow a new zone.
    void reload();

private:
    const std::vector<GPXTrack>& m_tracks;
    DateFormatter m_formatDate;
};
