// What an instance hands to clip creation, read through its read operations into "name=value" lines: two
// instances that read alike give equal lists.
#pragma once

#include "../parsers/LibraryDescribe.h"

#include "library/data/QGMTMResourceData.h"
#include "library/common/ResourceMediaInfo.h"
#include "splitscreen/records/QGMTMPictureSetting.h"
#include "splitscreen/records/QGMTMTextSetting.h"

namespace librarytest {

// Each read operation gets a fresh record and adds its lines only when it returns true, so the
// list also shows which operations an object supports. The order of lines is fixed by the code,
// and tests compare lists and single lines as exact text, so changing a format here means changing
// the expected strings there.
inline QStringList readRecords(QGMTMIObjectData *object)
{
    QStringList out;
    // The object must be a QGMTMResourceData, since the name, thumbnail and length come from that
    // class and the result is used at once. The same holds for each child.
    auto *data = dynamic_cast<QGMTMResourceData *>(object);
    // These four lines are written for every object, whatever its kind. A list longer than four
    // therefore means that at least one read operation or child added something.
    out << "type=" + QString::number(object->resourceType()) << "name=" + data->name()
        << "thumbnail=" + data->thumbnail() << "length=" + QString::number(data->duration());
    QGMTMVideoSetting video;
    // The frame size is fixed, so a result that depends on it is the same for every instance
    // compared.
    if (object->readVideoSetting(video, QSize(1280, 720), 0))
        out << "video=" + QStringList{video.path, QString::number(video.width), QString::number(video.height),
                                      num(video.scale), QString::number(video.duration),
                                      QString::number(video.loop), QString::number(video.mixMode),
                                      QString::number(video.onlyPicture), QString::fromLatin1(video.imageData.toHex())}
                              .join(",");
    // Starts from its defaults, as the other records do, so a field the object leaves alone
    // appears with its default value.
    ResourceMediaInfo audio;
    if (object->readAudioSetting(audio, 0))
        out << "audio=" + QStringList{audio.path, QString::number(audio.duration), audio.durationText,
                                      QString::number(audio.channels), QString::number(audio.sampleRate),
                                      QString::number(audio.loop)}
                              .join(",");
    QGMTMTextSetting text;
    if (object->readTextSetting(text, 0)) {
        // Values are joined by position, and an empty string still takes its place between two
        // commas. Adding a field in the middle shifts all those after it.
        out << "text=" + QStringList{text.text, text.fontFile, QString::number(text.fontSize), hex(text.textColor),
                                     hex(text.outlineColor), hex(text.shadowColor), num(text.outlineSize),
                                     num(text.shadowOffset), QString::number(text.shadowAngle),
                                     QString::number(text.outlineBlur), QString::number(text.shadowBlur),
                                     QString::number(text.bold), num(text.horizontalSpacing),
                                     num(text.verticalSpacing), QString::number(text.duration)}
                             .join(",")
            << "textBox=" + QStringList{text.backgroundPicture, num(text.textWidth), num(text.textHeight),
                                        QString::number(text.backgroundType)}
                                .join(",")
            << QStringLiteral("textMargin=%1,%2,%3,%4")
                   .arg(text.textMargin[0]).arg(text.textMargin[1]).arg(text.textMargin[2]).arg(text.textMargin[3])
            << QStringLiteral("imageMargin=%1,%2,%3,%4")
                   .arg(text.imageMargin[0]).arg(text.imageMargin[1]).arg(text.imageMargin[2]).arg(text.imageMargin[3])
            << "effectKind=" + QString::number(text.effectKind) << "effectName=" + text.effectName;
        // Both arguments go into one arg call, which fills the placeholders in a single pass, so a
        // percent sign in a key is not taken for a placeholder. num writes enough digits to tell
        // close doubles apart: 0.05 appears as 0.050000000000000003.
        for (auto it = text.effectValues.cbegin(); it != text.effectValues.cend(); ++it)
            out << QStringLiteral("value[%1]=%2").arg(it.key(), num(it.value()));
        describeParams(text.effectParams, "param", out);
    }
    TransitionMotionParams motion;
    if (object->readMotionSetting(&motion, 0)) {
        // The mask is described by its size and by 1 or 0 for whether it has pixels. The address
        // itself is left out, as it would change from run to run.
        out << "motion=" + QStringList{motion.name, QString::number(motion.duration), num(motion.acceleration),
                                       QString::number(motion.durationEnd), QString::number(motion.startTime),
                                       QString::number(motion.loop), QString::number(motion.loopCount),
                                       QString::number(motion.delay), QString::number(motion.builtIn),
                                       QString::number(motion.reverseStart)}
                               .join(",")
            << QStringLiteral("alphaImage=%1x%2,%3").arg(motion.alphaImage.width).arg(motion.alphaImage.height)
                   .arg(motion.alphaImage.data != nullptr);
        describeParams(motion.params, "param", out);
    }
    // A tool sets only its own fields, so the rest of the line shows the defaults of this struct.
    // The colours are written in the order red, blue, green, which has to be kept in mind when
    // reading an expected line.
    RegionalToolParams tool;
    if (object->readAreaToolSetting(&tool, 0))
        out << "tool=" + QStringList{num(tool.mosaicSize), QString::number(tool.magnification),
                                     QString::number(tool.offsetY), QString::number(tool.offsetU),
                                     QString::number(tool.offsetV), num(tool.blur), num(tool.sharpen),
                                     num(tool.smooth), QString::number(tool.brightness),
                                     QString::number(tool.saturation), QString::number(tool.contrast),
                                     QString::number(tool.hue), QString::number(tool.red), QString::number(tool.blue),
                                     QString::number(tool.green), tool.effectName, QString::number(tool.strength),
                                     num(tool.width), num(tool.height), num(tool.posx), num(tool.posy)}
                             .join(",");
    // One line per point, so a successful read of an empty list leaves no trace here; a test of
    // that case must call readKeyframes itself.
    QGMTMKeyframePoints points;
    if (object->readKeyframes(&points, 0))
        for (const KeyframeMotionPoint &p : points)
            out << QStringLiteral("point=%1,%2,%3,%4").arg(p.keyframeTime).arg(p.angle).arg(p.opacity).arg(num(p.scaleW));
    QGMTMHeadTailDescription title;
    if (object->readHeadTailSetting(&title, 0)) {
        out << "title=" + title.effectName + "," + QString::number(title.duration);
        describeParams(title.params, "param", out);
    }
    // Null means the object has no child list. Each child is read by the same function and folded
    // into one line, with its own lines joined by semicolons, so nested children become nested
    // braces and a difference at any depth changes the parent's list.
    if (const QGMTMObjectDataList *children = object->items())
        for (QGMTMIObjectData *child : *children)
            out << "child{" + readRecords(child).join(";") + "}";
    return out;
}

} // namespace librarytest
