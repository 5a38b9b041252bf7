/*
 * Stores a combined clip as a template in the library. saveAsTemplate asks the template widget for
 * a path and passes it to buildAndStore, which clones the clip's resource, gives it the present
 * duration, canvas size and geometry, and refills it from clones of the inner clips' resources.
 * Each of these carries a companion record with media info and the opening and closing titles.
 * Changes go to the clones, so the timeline's own resources keep their values. The canvas size
 * comes from setCanvasSize, which therefore has to be called first.
 */
#include "project/QTLMediaSourceCreator.h"

#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QThirdEffectManager.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMConfigExParser.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextRes.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "project/QTrackBlockFile.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"

#include <memory>

namespace {

// Both saveAsTemplate and buildAndStore refuse clips of another media type.
constexpr int kCombinedType = 256;

// The title's stored parameters, refreshed with the values its effect plays with now; parameters the effect no
// longer reports are dropped. A value the stored title does not name yet is kept under the effect's own name: under
// one empty name, every such value would overwrite the one before and the title's settings would be lost.
void rebuildTitleParams(QGMTMTextHeadTailData *title, QThirdEffectManager *effects)
{
    // Built apart from the stored map, which the loop still reads for names and other fields;
    // swapping it in at the end is what drops the unreported parameters.
    EffectParamMap rebuilt;
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    for (const QEffectParamInfo &param : params) {
        QEffectParamValue live;
        effects->getParam(param.id, live);
        const QString name = param.name ? QString::fromUtf8(param.name) : QString();
        // An unknown name gives an empty entry here. With "size" stored, and "size" and "glow"
        // reported, "size" keeps its stored fields but takes the live value, and "glow" enters
        // under its own name.
        EffectParam copy = title->effect.params.value(name);
        if (copy.name.isEmpty())
            copy.name = name;
        copy.value = live.value;
        copy.kind = live.type;
        rebuilt.insert(copy.name, copy);
    }
    title->effect.params = rebuilt;
}

// A copy of an opening or closing item's title data; null when the item lacks anything the copy needs.
QGMTMTextHeadTailData *titleOf(QEffectHeadTailChunk *item)
{
    QBaseMediaSettings *settings = item->mediaSettings();
    QThirdEffectManager *effects = settings ? settings->thirdEffectManager() : nullptr;
    QGMTMIObjectData *resource = blockResource(item);
    if (!effects || !resource)
        return nullptr;
    // Cloned, so that the new parameters and duration do not reach the item on the timeline. The
    // caller owns the result.
    auto *title = dynamic_cast<QGMTMTextHeadTailData *>(resource->clone(0));
    if (!title) {
        return nullptr;
    }
    rebuildTitleParams(title, effects);
    title->setDuration(item->duration());
    return title;
}

QGMTMGeometry transformOf(const QVideoSettingData &video)
{
    QGMTMGeometry g;
    g.angle = video.angle;
    g.xpos = video.xpos;
    g.ypos = video.ypos;
    g.width = video.width;
    g.height = video.height;
    return g;
}

} // namespace

QTLMediaSourceCreator::QTLMediaSourceCreator(QGMTMTemplateModule *library, QObject *parent)
    : QObject(parent), m_library(library)
{
}

void QTLMediaSourceCreator::setCanvasSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool QTLMediaSourceCreator::saveAsTemplate(const QString &name, QTLMediaChunk *clip)
{
    if (!clip || clip->mediaType() != kCombinedType)
        return false;
    QGMTMTemplateWidget *widget = m_library ? m_library->templateWidget() : nullptr;
    const QString path = widget ? widget->createTextCombinerConfig(name) : QString();
    return buildAndStore(path, clip);
}

bool QTLMediaSourceCreator::buildAndStore(const QString &itemPath, QTLMediaChunk *chunk)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(chunk);
    if (!m_library || !m_library->templateWidget() || !clip || clip->mediaType() != kCombinedType)
        return false;
    QGMTMIObjectData *own = blockResource(clip);
    if (!own || !clip->existingCombinedData())
        return false;

    QCombinerTrackManger manager;
    manager.setMediaChunk(clip);
    // Must run before the loop below, which stores startRatio and durationRatio of the inner clips
    // as their play ranges.
    manager.updateInnerRatios();
    QTrackItemChunk *root = manager.rootNode();
    if (!root || root->childCount() == 0)
        return false;

    std::unique_ptr<QGMTMTextCombinerData> data(dynamic_cast<QGMTMTextCombinerData *>(own->clone(0)));
    if (!data)
        return false;
    data->setDuration(clip->duration());
    data->setFileWidth(m_width);
    data->setFileHeight(m_height);
    if (QBaseMediaSettings *settings = clip->mediaSettings()) {
        QVideoSettingData video;
        // The flag picks the geometry: false for the current one, true for the initial one. Each
        // is set only when the settings can supply it; otherwise the clone keeps what it had.
        if (settings->videoSetting(video, false)) {
            const QGMTMGeometry current = transformOf(video);
            data->setGeometry(&current, false);
        }
        if (settings->videoSetting(video, true)) {
            const QGMTMGeometry initial = transformOf(video);
            data->setGeometry(&initial, true);
        }
    }
    // The clone may bring items from the clip's own resource; without this, the inner clips would
    // be added behind them.
    data->clearItems();

    for (QTreeNode *trackNode : root->children()) {
        for (QTreeNode *node : trackNode->children()) {
            auto *inner = dynamic_cast<QMediaBlockChunk *>(node);
            // An inner clip without a resource or settings is passed over, and the rest are still
            // saved.
            QGMTMIObjectData *innerResource = inner ? blockResource(inner) : nullptr;
            if (!innerResource)
                continue;
            QBaseMediaSettings *settings = inner->mediaSettings();
            if (!settings)
                continue;
            std::unique_ptr<QGMTMIObjectData> item(innerResource->clone(0));
            if (!item)
                continue;
            item->setPlayRange(inner->startRatio(), inner->durationRatio());
            if (auto *resourceItem = dynamic_cast<QGMTMResourceData *>(item.get()))
                resourceItem->setTrimStartTime(inner->trimLeft());

            auto *record = new QGMTMConfigExData;
            if (inner->variantData().canConvert<QBaseMediaInfo>())
                record->mediaInfo = inner->variantData().value<QBaseMediaInfo>();
            record->playWidth = m_width;
            record->playHeight = m_height;
            if (QEffectController *effects = inner->effectController()) {
                // A side with no title is skipped and the other is still tried, but an opening
                // title that cannot be copied leaves out the closing one as well.
                for (bool head : {true, false}) {
                    QEffectHeadTailChunk *title = effects->headTailChunk(head);
                    if (!title)
                        continue;
                    QGMTMTextHeadTailData *copy = titleOf(title);
                    if (!copy)
                        break; // the titles after an incomplete one are left out
                    (head ? record->headItem : record->tailItem).reset(copy);
                }
            }
            // Runs after the clip's stored description was taken over, so that the present
            // settings win over it.
            copySettingsToMediaInfo(settings, &record->mediaInfo, true);
            auto *companion = new QGMTMConfigExParser(record);
            item->setCompanion(companion);
            // The item has been given the companion by now, so the reference held here can go.
            companion->release();
            data->addItem(item.get());
        }
    }
    return m_library->templateWidget()->saveTextCombinerConfig(itemPath, data.get());
}
