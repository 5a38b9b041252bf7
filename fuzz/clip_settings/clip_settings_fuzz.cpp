// Any bytes as a "MediaSettings", "MotionSettings" or resource item element.
#include <QDomElement> // ahead of the item header, whose template reads elements

#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QMotionSettings.h"
#include "platform/system/ParserXML.h"
#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMConfigExData.h"
#include "library/data/QTMResourceExCreator.h"
#include "project/ClipSettingAttributes.h"
#include "project/QMediaSettingFile.h"
#include "project/ResourceItemXml.h"

#include <QDomDocument>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <cstdlib>
#include <memory>

namespace {

// Feeds arbitrary bytes, parsed as XML, to the readers of clip settings, motion settings and
// resource items, and aborts the process when a result breaks a rule. The same root element goes
// to every reader, whatever its tag name. Each settings object passes through roundTrip, which
// demands that written text reads back and is written again identically. A resource item with a
// companion must have a positive size and write XML that parses.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void setUp()
{
    static QTemporaryDir home;
    static int argc = 1;
    static char name[] = "clip_settings_fuzz";
    static char *argv[] = {name, nullptr};
    // The initialiser runs on the first input only. The environment is set before QGuiApplication
    // is built, because Qt picks its platform plugin there; argc and argv are static because Qt
    // needs them to live as long as the application.
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        auto *a = new QGuiApplication(argc, argv);
        vlEngineInit(-1);
        static int context = 0;
        static QTMResourceExCreator creator;
        creator.setContext(&context);
        QGMTMBaseResourceFileCreator::setInstance(&creator);
        return a;
    }();
    (void)app;
}

QString written(QMediaSettingFile &file, QBaseMediaSettings *settings)
{
    QDomDocument document;
    QDomElement e = document.createElement(file.elementName());
    document.appendChild(e);
    file.setSourceData(settings);
    file.writeXml(document, e);
    return document.toString();
}

void checkSettings(QBaseMediaSettings *settings)
{
    QAudioSettingData a;
    // Settings for which audioSetting returns false have no bands to check. Otherwise both band
    // arrays must match the count, so that an index below eq_count is valid in each.
    if (settings->audioSetting(a)) {
        check(a.eq_count >= 0 && a.eq_count <= clipsettings::kMaxEqualizerBands);
        check(int(a.eq_hz.size()) == a.eq_count && int(a.eq_db.size()) == a.eq_count);
    }
}

// Reads the element into a fresh object of the kind; what it then writes parses, and reads into a second fresh
// object that writes the same.
void roundTrip(QMediaSettingFile &file, const QDomElement &element, const std::function<QBaseMediaSettings *()> &make)
{
    std::unique_ptr<QBaseMediaSettings> first(make());
    file.setSourceData(first.get());
    file.readXml(element);
    checkSettings(first.get());
    const QString text = written(file, first.get());
    QDomDocument again;
    check(again.setContent(text));
    std::unique_ptr<QBaseMediaSettings> second(make());
    file.setSourceData(second.get());
    file.readXml(again.documentElement());
    // Compared with the first written text and not with the input, since arbitrary input need not
    // have the form the writer produces.
    check(written(file, second.get()) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUp();
    QDomDocument document;
    // Bytes that do not parse are an ordinary input, not a failure.
    if (!ParserXML::parseXml(QByteArray(reinterpret_cast<const char *>(data), int(size)), document))
        return 0;
    const QDomElement root = document.documentElement();
    for (int kind : {1, 2, 3, 4, 9, 13, 15}) {
        QMediaSettingFile file;
        roundTrip(file, root, [kind] { return QMediaSettingCreator().create(kind); });
    }
    QMotionSettingFile motion;
    roundTrip(motion, root, [] { return new QVideoMotionSetting(11); });

    // As a resource item: a companion read from it writes back into a document that parses.
    std::unique_ptr<QGMTMIObjectData> instance(readResourceItem(root, QString()));
    // An input that yields no item, or an item without a companion, is accepted as it is. The
    // write below is only required to parse again; its content is not compared.
    if (instance && instance->companion()) {
        QGMTMConfigExData *record = instance->companion()->data();
        check(record && record->playWidth > 0 && record->playHeight > 0);
        QDomDocument out;
        QDomElement item = out.createElement("MediaSource");
        out.appendChild(item);
        writeResourceItem(out, item, instance.get(), QString());
        QDomDocument reparsed;
        check(reparsed.setContent(out.toString()));
    }
    return 0;
}
