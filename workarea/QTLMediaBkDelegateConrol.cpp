/*
 * Chooses the body colour, border colour and icon for a timeline clip, and names its media type.
 * Colours and icons come from two lookups: the resource's instance type is tried first, then the
 * kind in the clip's media description. Offline state comes before both for the body colour, and
 * selection and grouping decide the border. Lookups that find nothing give 0, which falls through
 * to the plain fill and no icon.
 */
#include "workarea/QTLMediaBkDelegateConrol.h"

#include "engine/records/QBaseMediaInfo.h"
#include "engine/QMediaBlockRefresh.h"
#include "library/data/QGMTMIObjectData.h"
#include "project/QMediaFileCheck.h"
#include "timeline/model/QTLMediaChunk.h"
#include "widgets/QGMHelpers.h"

#include <QCoreApplication>

namespace {

// Resource instance types painted apart from their description kind.
constexpr int kElementInstance = 256;
constexpr int kFilterToolA = 0x8000080;
constexpr int kFilterToolB = 0x8000100;

const QColor kPlainFill(59, 55, 64);
// A clip whose media file is missing or cannot be read: a dark red body in a red border.
const QColor kOfflineFill(96, 22, 26);
const QColor kOfflineFrame(230, 40, 40);

bool isOffline(QTLMediaChunk *clip) { return clip && clip->getBool(GMTL_MEDIA_OFFLINE_KEY); }

QImage loadIcon(const char *relative)
{
    return QImage(appFilePath(QLatin1String(relative)));
}

} // namespace

// The icons are read once here, so kindIcon can hand out pointers without touching the files while
// painting.
QTLMediaBkDelegateConrol::QTLMediaBkDelegateConrol()
    : m_audio(loadIcon("/image/Timeline/tlIco/audio.png")),
      m_areaTool(loadIcon("/image/Timeline/tlIco/areaTool.png")),
      m_filter(loadIcon("/image/Timeline/tlIco/filter.png")),
      m_text(loadIcon("/image/Timeline/tlIco/text.png")),
      m_element(loadIcon("/image/Timeline/tlIco/element.png"))
{
}

QTLMediaBkDelegateConrol::~QTLMediaBkDelegateConrol() = default;

int QTLMediaBkDelegateConrol::instanceTypeOf(QTLMediaChunk *clip)
{
    if (!clip)
        return 0;
    QGMTMIObjectData *resource = blockResource(clip);
    return resource ? resource->resourceType() : 0;
}

int QTLMediaBkDelegateConrol::descriptionKindOf(QTLMediaChunk *clip)
{
    if (!clip)
        return 0;
    const QVariant data = clip->variantData();
    // Checked first because value() on another type would return a default-made record, whose kind
    // would look like a real answer.
    if (data.userType() != qMetaTypeId<QBaseMediaInfo>())
        return 0;
    return data.value<QBaseMediaInfo>().mType;
}

QColor QTLMediaBkDelegateConrol::backgroundColor(QTLMediaChunk *clip)
{
    // A clip without a media controller stays plain even when it is marked offline, as this test
    // comes first.
    if (!clip || !clip->mediaDataController())
        return kPlainFill;
    if (isOffline(clip))
        return kOfflineFill;
    const int instance = instanceTypeOf(clip);
    // The instance type wins over the description: such a clip gets this colour even if its
    // description kind is 4.
    if (instance == kElementInstance)
        return QColor(115, 74, 130);
    if (instance == kFilterToolA || instance == kFilterToolB)
        return QColor(156, 72, 56);
    switch (descriptionKindOf(clip)) {
    case 1:
    case 3:
    case 5:
        return QColor(24, 24, 24);
    case 2:
        return QColor(12, 111, 92);
    case 4:
    case 9:
    case 15:
        return QColor(58, 94, 160);
    case 12:
        return QColor(156, 72, 56);
    case 13:
        return QColor(86, 60, 152);
    default:
        return kPlainFill;
    }
}

QColor QTLMediaBkDelegateConrol::frameColor(QTLMediaChunk *clip)
{
    // A selected offline clip shows the selection; else its red border says it plays nothing.
    if (isOffline(clip) && clip->checkState() != 2)
        return kOfflineFrame;
    // A grouped clip that is neither selected nor in the highlighted group stands out in white so
    // the group can be seen.
    if (clip && owner && clip->checkState() != 2 && clip->groupIndex() != -1
        && clip->groupIndex() != owner->highlightGroup())
        return QColor(255, 255, 255);
    return QTrackBlockDelegateControl::frameColor(clip);
}

const QImage *QTLMediaBkDelegateConrol::kindIcon(QTLMediaChunk *clip)
{
    if (!clip)
        return nullptr;
    const QImage *icon = nullptr;
    const int instance = instanceTypeOf(clip);
    if (instance == kElementInstance) {
        icon = &m_element;
    } else if (instance == kFilterToolA || instance == kFilterToolB) {
        icon = &m_filter;
    } else {
        switch (descriptionKindOf(clip)) {
        case 2: icon = &m_audio; break;
        case 4:
        case 9:
        case 15: icon = &m_text; break;
        case 12: icon = &m_filter; break;
        case 13: icon = &m_areaTool; break;
        default: break;
        }
    }
    // The pointer refers to a member image, so it is valid only as long as this object. An image
    // that failed to load is null and counts as no icon.
    return icon && !icon->isNull() ? icon : nullptr;
}

QString mediaKindName(QTLMediaChunk *clip)
{
    // Looks the names up in the translation context of QMainWorkWgt, so they share that class's
    // translated strings.
    auto tr = [](const char *text) { return QCoreApplication::translate("QMainWorkWgt", text); };
    // These media types are a different numbering from the description kinds above. They are
    // matched exactly, so a combination of values, or a null clip read as 0, ends as "Unknown".
    switch (clip ? clip->mediaType() : 0) {
    case 1: return tr("Video");
    case 2: return tr("Audio");
    case 4: return tr("Text");
    case 8: return tr("Photo");
    case 16: return tr("Split Srceen");
    case 32: return QStringLiteral("HeadTail");
    case 64: return tr("Transition");
    case 128: return tr("Regional");
    case 256: return tr("Text");
    default: return QStringLiteral("Unknown");
    }
}
