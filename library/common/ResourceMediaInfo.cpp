/*
 * Copies, empties and destroys media records that share engine handles. Assignment, reset and the
 * destructor all change the handle through setEngineHandle, which releases the one it replaces.
 */
#include "library/common/ResourceMediaInfo.h"

// m_engineHandle is already null from its initialiser here, so the assignment finds no old handle
// to release.
ResourceMediaInfo::ResourceMediaInfo(const ResourceMediaInfo &other)
{
    *this = other;
}

ResourceMediaInfo &ResourceMediaInfo::operator=(const ResourceMediaInfo &other)
{
    if (this == &other)
        return *this;
    path = other.path;
    duration = other.duration;
    durationText = other.durationText;
    flag = other.flag;
    fromVideo = other.fromVideo;
    trimStart = other.trimStart;
    trimLength = other.trimLength;
    channels = other.channels;
    sampleRate = other.sampleRate;
    loop = other.loop;
    setEngineHandle(other.m_engineHandle ? vlPlayerRetain(other.m_engineHandle) : nullptr);
    return *this;
}

ResourceMediaInfo::~ResourceMediaInfo()
{
    // Null makes setEngineHandle release the record's reference, if it holds one, and take no new
    // one.
    setEngineHandle(nullptr);
}

void ResourceMediaInfo::setEngineHandle(vl_handle handle)
{
    if (m_engineHandle == handle)
        return;
    if (m_engineHandle)
        vlPlayerRelease(m_engineHandle);
    m_engineHandle = handle;
}

void ResourceMediaInfo::reset()
{
    path.clear();
    duration = 0;
    durationText.clear();
    flag = false;
    fromVideo = false;
    trimStart = 0;
    trimLength = 0;
    channels = 0;
    sampleRate = 0;
    loop = false;
    setEngineHandle(nullptr);
}
