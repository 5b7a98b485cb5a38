/*
 * Pairs a shared, read-only set of per-row values with the library it belongs to, counts it, and
 * hands out its rows as a photo subset; without values it reads as empty.
 */
#include "platform/photos/PHAssetValues.h"

#include "platform/photos/internal/RowValues.h"

PHAssetValues::PHAssetValues(Kind kind, std::shared_ptr<PhotosInternal::LibraryCore> core,
                             std::shared_ptr<const PhotosInternal::RowValues> values)
    : m_kind(kind), m_core(std::move(core)), m_values(std::move(values))
{
}

int PHAssetValues::count() const { return m_values ? int(m_values->size()) : 0; }

PHAssetSubset PHAssetValues::assets() const
{
    if (!m_values || m_values->empty())
        return {};
    return PHAssetSubset(m_core, std::make_shared<const PhotosInternal::RowSet>(m_values->rowSet()));
}
