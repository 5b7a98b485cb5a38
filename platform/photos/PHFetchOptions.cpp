/*
 * Adds property-set names in first-seen order without repeats; an unbound value looks up its
 * library at each call.
 */
#include "platform/photos/PHFetchOptions.h"

void PHFetchOptions::addFetchPropertySets(const QStringList& names)
{
    for (const QString& name : names)
        if (!m_propertySets.contains(name))
            m_propertySets.append(name);
}

PHPhotoLibraryPtr PHFetchOptions::effectiveLibrary() const
{
    return m_library ? m_library : PHPhotoLibrary::defaultLibrary();
}
