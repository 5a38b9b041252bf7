// Shared by the project item tests: instances of every kind, most made by the installed library's own managers,
// the user media they point at made with the ffmpeg command, and a look at an instance's fields by name.
#pragma once

#include "../library/LibraryTestEnv.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMElementAniRes.h"
#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMRegionalRes.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTextRes.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "project/ResourceItemXml.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "splitscreen/QGMSSWatermarkInfo.h"

#include <QDomDocument>
#include <QMap>
#include <QRegularExpression>
#include <functional>
#include <memory>

namespace itemtest {

// CB_INSTALL_DIR has to be a string literal set by the build, since it is joined to "/library" by
// placing the two literals side by side. The path has no trailing slash, so installed() adds one
// before the category folder.
const QString kLibrary = QStringLiteral(CB_INSTALL_DIR "/library");

// The installed library's categories, loaded once; their descriptors outlive every instance made of them.
inline QGMTMBaseResources *installed(const QString &folder, const QString &id)
{
    // Entries are never removed, so a descriptor handed out as a raw pointer stays valid until the
    // program's statics are destroyed. The map is filled without a lock, so calls belong on one
    // thread.
    static QMap<QString, std::shared_ptr<QGMTMBaseManager>> managers;
    // Each key is both the folder's name under kLibrary and the choice of manager class. The
    // folder asked for must be one of these keys: for another, value() gives an empty
    // std::function, and calling that throws std::bad_function_call.
    static const QMap<QString, std::function<QGMTMBaseManager *()>> makers{
        {"Background", [] { return new QGMTMBackgroundManager; }},
        {"Element", [] { return new QGMTMElementManager; }},
        {"Filter", [] { return new QGMTMFilterManager; }},
        {"Rahmen", [] { return new QGMTMRahmenManager; }},
        {"Audio", [] { return new QGMTMAudioManager; }},
        {"Regional", [] { return new QGMTMRegionalManager; }},
        {"SplitScreen", [] { return new QGMTMSplitScreenManager; }},
        {"Text", [] { return new QGMTMTextManager; }},
    };
    // A category is loaded on the first request for one of its items. The manager is stored
    // whatever the load found, so a folder is read once per run and later requests only search it.
    if (!managers.contains(folder)) {
        std::shared_ptr<QGMTMBaseManager> manager(makers.value(folder)());
        manager->loadLibrary(kLibrary + "/" + folder);
        managers.insert(folder, manager);
    }
    // The shared_ptr that value() returns is a temporary; the copy in managers is what keeps the
    // manager alive during the loop. Nodes without a descriptor are passed over, and the first one
    // with a matching id wins.
    for (QGMTMDataNode *node : managers.value(folder)->nodes())
        if (node->resourceInfo() && node->resourceInfo()->id() == id)
            return node->resourceInfo();
    qWarning("no installed item %s/%s", qPrintable(folder), qPrintable(id));
    return nullptr;
}

// Finds the descriptor with installed(), lets it create an instance and checks that instance's
// type. Null therefore means either that the item is not installed or that it creates something
// other than Data, so a test should check the result before using it; only the first case logs a
// warning.
template <typename Data>
Data *made(const QString &folder, const QString &id)
{
    QGMTMBaseResources *descriptor = installed(folder, id);
    return descriptor ? dynamic_cast<Data *>(descriptor->createData()) : nullptr;
}

// Media of the user's own kinds, made once per run.
struct UserMedia
{
    QString folder;
    QString video;   // 1 s 160 x 120 with a tone
    QString audio;   // 1 s tone
    QString picture; // 64 x 48 PNG
    // A 32 x 24 image saved by Qt itself, so it does not depend on the ffmpeg command.
    QString thumbnail;
};

inline const UserMedia &userMedia()
{
    // Declared before media because the initialiser below needs its path. The directory is removed
    // when this static is destroyed at exit, so the paths hold for the whole run.
    static QTemporaryDir dir;
    // The initialiser runs on the first call only; later calls return the same paths. They are
    // filled in whether or not a file could be made, so a non-empty path does not prove that the
    // file exists.
    static UserMedia media = [] {
        UserMedia m;
        m.folder = dir.path() + "/media";
        QDir().mkpath(m.folder);
        m.video = m.folder + "/clip.mp4";
        m.audio = m.folder + "/tone.wav";
        m.picture = m.folder + "/photo.png";
        m.thumbnail = m.folder + "/thumb.png";
        // Size and length are repeated by hand in splitScreenCells(), so a change here has to be
        // made there too. Both dimensions must stay even for yuv420p.
        samples::make(m.video, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                                "sine=f=440:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                "-shortest"});
        samples::make(m.audio, {"-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "pcm_s16le"});
        samples::make(m.picture, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=1:duration=1", "-frames:v", "1"});
        // The pixels are never set, so tests can rely on this image's size but not on its colours.
        QImage(32, 24, QImage::Format_RGB32).save(m.thumbnail);
        return m;
    }();
    return media;
}

// The cells of a split-screen item as its composition holds them at a resolution, the first one showing the user's
// clip. The caller owns the cells.
inline QGMSSSplitScreenInfoList splitScreenCells(QGMTMSplitScreenData *item, const QSize &resolution)
{
    QGMSSSplitScreenInfoList cells;
    for (const QGMTMSplitScreenCell &chunk : item->cells()) {
        auto *cell = new QGMSSSplitScreenInfo;
        cell->setName(chunk.name);
        cell->setMackFile(chunk.maskFile);
        cell->setPlaceholderImage(chunk.image);
        // The int() casts drop any fraction of the stored size.
        cell->setImageSize(int(chunk.imageWidth), int(chunk.imageHeight));
        cell->setImageRect(chunk.imageRect);
        cell->setDragRect(chunk.dragRect);
        cell->setResolution(resolution);
        cells << cell;
    }
    // Describes the clip from userMedia() by hand instead of probing it: 160 x 120 with sound, and
    // 1000000 for its one second, counted in microseconds.
    QGMSSResourceInfo media;
    media.m_resourcesPath = userMedia().video;
    media.m_fileName = "clip";
    media.m_hasAudio = true;
    media.m_width = 160;
    media.m_height = 120;
    media.m_duration = 1000000;
    // An item without cells gives an empty list, on which first() must not be called.
    if (!cells.isEmpty())
        cells.first()->changeMedia(media);
    return cells;
}

// Writes an instance as the only element of a new document and returns the indented XML text. The
// folder goes to writeResourceItem() unchanged; read() takes the same argument, so a round trip
// passes the same folder to both.
inline QString write(QGMTMIObjectData *instance, const QString &folder = QString())
{
    QDomDocument document;
    QDomElement item = document.createElement("MediaSource");
    document.appendChild(item);
    writeResourceItem(document, item, instance, folder);
    return document.toString(4);
}

// Parses the text and returns its root element. Text that does not parse only logs a warning, so
// the caller still gets an element back and has to notice the failure from its content.
inline QDomElement element(const QString &xml)
{
    static QList<QDomDocument> keep; // the element lives as long as its document
    QDomDocument document;
    const bool parsed = document.setContent(xml);
    if (!parsed)
        qWarning("not XML: %s", qPrintable(xml));
    // Copies of a QDomDocument share one tree, so the list keeps the very nodes the returned
    // element belongs to. The list grows with each call until the program ends.
    keep.append(document);
    return document.documentElement();
}

// Parses with element(), has readResourceItem() build the instance and takes ownership of it. The
// pointer is empty when the reader returns null.
inline std::unique_ptr<QGMTMIObjectData> read(const QString &xml, const QString &folder = QString())
{
    return std::unique_ptr<QGMTMIObjectData>(readResourceItem(element(xml), folder));
}

// Gives the shortest decimal text that reads back as the same double: 0.1 becomes "0.1", not
// "0.10000000000000001". Expected values in tests stay readable and no difference is rounded away.
inline QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// One field of an instance by name, as text; empty for a name the instance does not have.
inline QString field(QGMTMIObjectData *i, const QString &name)
{
    // Every call builds all the fields the instance has and then picks one. The casts below are
    // separate tests, not an else chain, so an instance collects fields from each class it
    // matches; where two matching blocks use the same key, the later one wins.
    QMap<QString, QString> f;
    f["type"] = QString::number(i->resourceType());
    double start = 0, ratio = 0;
    i->playRange(start, ratio);
    f["range"] = number(start) + "," + number(ratio);
    if (auto *r = dynamic_cast<QGMTMResourceData *>(i)) {
        f["name"] = r->name();
        f["thumbnail"] = r->thumbnail();
        f["duration"] = QString::number(r->duration());
    }
    if (auto *d = dynamic_cast<QGMTMBaseRegionalData *>(i))
        f["rect"] = QStringList{number(d->rect.posx), number(d->rect.posy), number(d->rect.width),
                                number(d->rect.height)}.join(",");
    if (auto *d = dynamic_cast<QGMTMMosaicData *>(i))
        f["mosaic"] = number(d->mosaicSize);
    if (auto *d = dynamic_cast<QGMTMMagnifyData *>(i))
        f["magnify"] = number(d->magnification);
    if (auto *d = dynamic_cast<QGMTMColorNotData *>(i))
        f["offsets"] = QStringLiteral("%1,%2,%3").arg(d->offsetY).arg(d->offsetU).arg(d->offsetV);
    // Shared by the two colour types below, so that "tone" and "balance" read the same for both.
    auto colour = [&f](const QGMTMColorValues &c) {
        f["tone"] = QStringLiteral("%1,%2,%3,%4").arg(c.brightness).arg(c.saturation).arg(c.contrast).arg(c.hue);
        f["balance"] = QStringLiteral("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue);
    };
    if (auto *d = dynamic_cast<QGMTMColorData *>(i))
        colour(*d);
    if (auto *d = dynamic_cast<QGMTMColorFilterData *>(i)) {
        colour(*d);
        // name() leaves out the alpha, so it is appended: opaque red reads "#ff0000/255". An
        // invalid colour needs its own word because its name() would look like black.
        f["filterColor"] = d->filterColor.isValid() ? d->filterColor.name() + "/" + QString::number(d->filterColor.alpha())
                                                    : QString("invalid");
        f["uv"] = QStringLiteral("%1,%2").arg(d->offsetU).arg(d->offsetV);
    }
    if (auto *d = dynamic_cast<QGMTMEffectFilterData *>(i))
        f["effect"] = QStringLiteral("%1:%2").arg(d->effectName).arg(d->strength);
    if (auto *d = dynamic_cast<QGMTMBalanceColorData *>(i))
        f["balance"] = QStringLiteral("%1,%2,%3").arg(d->red).arg(d->green).arg(d->blue);
    if (auto *d = dynamic_cast<QGMTMBackgroundData *>(i)) {
        f["path"] = d->imagePath;
        f["size"] = QStringLiteral("%1x%2").arg(d->width).arg(d->height);
        f["scale"] = number(d->scale);
        // Only these three members of the crop are in the text, so matching texts say nothing
        // about the rest of it.
        f["crop"] = QStringLiteral("%1,%2,%3").arg(d->crop.degree).arg(d->crop.mirror).arg(number(d->crop.crop_left));
    }
    if (auto *d = dynamic_cast<QGMTMSoundEffectData *>(i)) {
        f["path"] = d->soundPath;
        f["sound"] = QString::number(d->soundDuration);
    }
    if (auto *d = dynamic_cast<QGMTMMediaData *>(i)) {
        f["path"] = d->filePath();
        f["trim"] = QStringLiteral("%1,%2").arg(d->trimStartTime()).arg(d->trimLength());
    }
    if (auto *d = dynamic_cast<QGMTMVisualMediaData *>(i)) {
        f["size"] = QStringLiteral("%1x%2").arg(d->width()).arg(d->height());
        f["scale"] = number(d->scale());
        f["aspect"] = QStringLiteral("%1:%2").arg(d->aspectRatioX()).arg(d->aspectRatioY());
    }
    if (auto *d = dynamic_cast<QGMTMVideoData *>(i))
        f["onlyVideo"] = d->onlyVideo() ? "1" : "0";
    if (auto *d = dynamic_cast<QGMTMTransitionsData *>(i)) {
        f["motion"] = QStringLiteral("%1,%2,%3").arg(d->motionName).arg(d->motionDuration).arg(number(d->acceleration));
        f["alpha"] = QStringLiteral("%1|%2|%3").arg(d->alphaDataId, d->alphaFile).arg(d->alphaFileType);
        QStringList params;
        // Each parameter reads name(showName)=value:kind, and the list keeps its order, so a
        // reordering shows up as a difference.
        for (const EffectParam &p : d->params)
            params << QStringLiteral("%1(%2)=%3:%4").arg(p.name, p.showName).arg(number(p.value)).arg(p.kind);
        f["params"] = params.join(";");
    }
    if (auto *d = dynamic_cast<QGMTMBehaviourAniData *>(i))
        f["behaviour"] = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                             .arg(d->bdurtionend)
                             .arg(d->startTime)
                             .arg(d->bloop)
                             .arg(d->loopcount)
                             .arg(d->delay)
                             .arg(d->bReverseStart)
                             .arg(d->bBuiltIn);
    if (auto *d = dynamic_cast<QGMTMLayeredData *>(i)) {
        QStringList layers;
        // Each arg() fills the lowest-numbered marker still left, so the calls must stay in the
        // order of the markers. A layer reads like "a.png 64x48 1 loop0 mix0 0/0/0/0 crop1".
        for (const QGMTMElementImage &l : d->layers)
            layers << QStringLiteral("%1 %2x%3 %4 loop%5 mix%6 %7/%8/%9/%10 crop%11")
                          .arg(l.path)
                          .arg(l.width)
                          .arg(l.height)
                          .arg(number(l.scale))
                          .arg(l.loop)
                          .arg(l.mixMode)
                          .arg(l.brightness)
                          .arg(l.saturation)
                          .arg(l.contrast)
                          .arg(l.hue)
                          .arg(l.autoCrop);
        f["layers"] = layers.join(";");
    }
    if (auto *d = dynamic_cast<QGMTMElementData *>(i)) {
        f["path"] = d->imagePath;
        f["scale"] = number(d->scale);
    }
    if (auto *d = dynamic_cast<QGMTMElementAniData *>(i))
        f["loops"] = QStringLiteral("%1,%2").arg(d->bVideoLoop).arg(d->bAudioLoop);
    if (auto *d = dynamic_cast<QGMTMCommonTextData *>(i))
        f["box"] = d->backgroundPath;
    // The "params" text differs by type: here it is name=value, transitions add the shown name and
    // kind, and the head and tail texts below put the effect's name first, as in "name:a=1;b=0.5".
    if (auto *d = dynamic_cast<QGMTMSubEffTextData *>(i)) {
        QStringList params;
        for (const EffectParam &p : d->effectParams)
            params << QStringLiteral("%1=%2").arg(p.name, number(p.value));
        f["params"] = params.join(";");
    }
    if (auto *d = dynamic_cast<QGMTMTextHeadTailData *>(i)) {
        QStringList params;
        for (const EffectParam &p : d->effect.params)
            params << QStringLiteral("%1=%2").arg(p.name, number(p.value));
        f["params"] = d->effect.effectName + ":" + params.join(";");
    }
    // Shows a split screen from two sides: "chunks" comes from the item's own cells, "cells" from
    // the composition's, so a test can check each separately.
    if (auto *d = dynamic_cast<QGMTMSplitScreenData *>(i)) {
        f["playDuration"] = QString::number(d->playDuration());
        f["resolution"] = QStringLiteral("%1x%2").arg(d->resolution().width()).arg(d->resolution().height());
        QStringList chunks;
        for (const QGMTMSplitScreenCell &c : d->cells())
            chunks << QStringList{c.name, c.maskFile, QString::number(c.imageWidth),
                                  formatRectText(c.imageRect), formatRectText(c.dragRect)}
                          .join("|");
        f["chunks"] = chunks.join(";");
        QGMSSSplitScreenManager *m = d->composition();
        const QColor bg = m ? m->backgroundColor() : QColor();
        // Reads "none" without a composition, otherwise name|duration|background|cell count, for
        // example "name|0|#ffffff/255|4".
        f["manager"] = !m ? QString("none")
                          : QStringList{m->splitScreenName(), QString::number(m->playDuration()),
                                        bg.isValid() ? bg.name() + "/" + QString::number(bg.alpha()) : "invalid",
                                        QString::number(m->screenInfos().size())}
                                .join("|");
        // The list stays empty both without a composition and for one that has no cells; "manager"
        // tells the two apart.
        QStringList cells;
        if (m)
            for (const QGMSSSplitScreenInfo *c : m->screenInfos()) {
                const QGMSSImageSetting s = c->imageSetting();
                cells << QStringList{c->name(), c->mackFile(), QString::number(c->isDragMask()),
                                     formatRectText(c->imageRect()), QString::number(s.filewidth), s.mask_image,
                                     QString::number(s.bDragMainImage), QString::number(c->resourceInfo().m_width)}
                             .join("|");
            }
        f["cells"] = cells.join(";");
    }
    // Empty text can also come from a field that exists but holds nothing, such as "layers" for an
    // instance without layers.
    return f.value(name);
}

} // namespace itemtest
