/*
 * Saves the project's output format as attributes of one element and restores it from them. Both
 * directions work on a whole QMediaFormatInfo: writing takes it from the play manager, reading
 * fills a fresh one, limits it and hands it back in a single call before asking for a refresh. The
 * play manager must be set as source data first.
 */
#include "project/QTLPlayMgrFile.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QTLPlayManager.h"
#include "project/QUIFileDelegate.h"
#include "project/ResourceItemXml.h"

#include <QDomElement>

QTLPlayMgrFile::QTLPlayMgrFile()
{
    setElementName(QStringLiteral("PlayInfo"));
    // The handler gets the play manager as its source and needs no parameter, so readXml passes
    // only the name.
    fileDelegate()->registerRefresh(QStringLiteral("refreshPlayMgr"), [](void *source, void *) {
        if (source)
            static_cast<QTLPlayManager *>(source)->reloadRefresh();
    });
}

bool QTLPlayMgrFile::writeXml(QDomDocument &, QDomElement &element)
{
    auto *manager = static_cast<QTLPlayManager *>(sourceData());
    if (!manager)
        return false;
    using namespace itemxml;
    const QMediaFormatInfo format = manager->mediaFormatInfo();
    // QColor::name() gives the form #rrggbb, so an alpha value is not kept in the file.
    element.setAttribute(QStringLiteral("BgColor"), format.bgColor.name());
    setInt(element, QStringLiteral("VFormat"), format.videoTag);
    setInt(element, QStringLiteral("Width"), format.width);
    setInt(element, QStringLiteral("Height"), format.height);
    setInt(element, QStringLiteral("VFrame"), format.mVframeFormat);
    setInt(element, QStringLiteral("AFormat"), format.audioTag);
    setInt(element, QStringLiteral("ASampleRate"), format.sampleRate);
    setInt(element, QStringLiteral("AChannel"), format.channels);
    setInt(element, QStringLiteral("AFrame"), format.sampleFormat);
    setInt(element, QStringLiteral("VFrameRate"), format.frameRateFlag);
    setInt(element, QStringLiteral("PadDropFlag"), format.padDropFlag);
    // The frame rate is stored as numerator and denominator, so a rate such as 30000/1001 comes
    // back exact instead of rounded.
    setUInt(element, QStringLiteral("VFrameRateFps"), quint32(format.frameRateNum));
    setUInt(element, QStringLiteral("VFrameRateScale"), quint32(format.frameRateDen));
    return true;
}

bool QTLPlayMgrFile::readXml(const QDomElement &element)
{
    auto *manager = static_cast<QTLPlayManager *>(sourceData());
    // Failing here leaves the manager's present format untouched.
    if (!manager || element.isNull()) {
        logFileError(QStringLiteral("readXml"), QStringLiteral("QTLPlayMgrFile"));
        return false;
    }
    using namespace itemxml;
    // Absent attributes read 0, not the defaults of a new format.
    QMediaFormatInfo format;
    format.bgColor = QColor(element.attribute(QStringLiteral("BgColor")));
    format.videoTag = readInt(element, QStringLiteral("VFormat"));
    format.width = readInt(element, QStringLiteral("Width"));
    format.height = readInt(element, QStringLiteral("Height"));
    format.mVframeFormat = readInt(element, QStringLiteral("VFrame"));
    format.audioTag = readInt(element, QStringLiteral("AFormat"));
    format.sampleRate = readInt(element, QStringLiteral("ASampleRate"));
    format.channels = readInt(element, QStringLiteral("AChannel"));
    format.sampleFormat = readInt(element, QStringLiteral("AFrame"));
    format.frameRateFlag = readInt(element, QStringLiteral("VFrameRate"));
    format.padDropFlag = readInt(element, QStringLiteral("PadDropFlag"));
    format.frameRateNum = int(readUInt(element, QStringLiteral("VFrameRateFps")));
    format.frameRateDen = int(readUInt(element, QStringLiteral("VFrameRateScale")));
    // Held to what the engine can compose: every frame of the preview is allocated at this size.
    clampCanvasSize(format.width, format.height);
    // A negative channel count becomes 0 and one above kMaxAudioChannels is lowered to it.
    format.channels = qBound(0, format.channels, kMaxAudioChannels);
    // The format has to be in the manager before the refresh, since reloadRefresh is called on the
    // manager and gets no format of its own.
    manager->setMediaFormatInfo(format);
    fileDelegate()->refreshUi(QStringLiteral("refreshPlayMgr"));
    setProgress(100);
    return true;
}
