/*
 * Runs one trim job at a time: startConvert picks a free output name, creates a converter and
 * hands it a callback, which reports back by emitting seedConvertPro. The constructor connects
 * that signal to UpdataConverPro, which turns the states into progress and finish signals and
 * updates the stored output path. After a successful end m_converter stays alive until the next
 * start, a stop or the destructor.
 */
#include "recorder/history/GMConverterObject.h"

#include "recorder/capture/IAVConverter.h"
#include "recorder/settings/store/RecordConfig.h"

#include <QFile>
#include <QMetaType>

ConvertConfig::ConvertConfig()
{
    clear();
}

// outputConfig is already null from its member initialiser, so the clear() inside the assignment
// has nothing to delete.
ConvertConfig::ConvertConfig(const ConvertConfig &other)
{
    *this = other;
}

ConvertConfig &ConvertConfig::operator=(const ConvertConfig &other)
{
    // Without this test clear() would wipe the very object being copied from.
    if (this == &other)
        return *this;
    clear();
    if (other.outputConfig)
        outputConfig = new EngineOutputConfig(*other.outputConfig);
    outputFolder = other.outputFolder;
    sourcePath = other.sourcePath;
    extension = other.extension;
    sourceFileName = other.sourceFileName;
    editConfig = other.editConfig;
    outputPath = other.outputPath;
    outputTitle = other.outputTitle;
    return *this;
}

ConvertConfig::~ConvertConfig()
{
    delete outputConfig;
}

void ConvertConfig::clear()
{
    delete outputConfig;
    outputConfig = nullptr;
    editConfig.reset();
    outputFolder.clear();
    sourcePath.clear();
    extension.clear();
    sourceFileName.clear();
    outputPath.clear();
    outputTitle.clear();
}

void converterProgressCallback(int progress, void *userObject, int state)
{
    if (auto *object = static_cast<GMConverterObject *>(userObject))
        emit object->seedConvertPro(uint32_t(progress), convertState(state));
}

GMConverterObject::GMConverterObject(QObject *parent) : QObject(parent)
{
    // A queued connection stores copies of its arguments, so both types have to be known to the
    // meta-type system before the worker thread emits.
    qRegisterMetaType<convertState>("convertState");
    qRegisterMetaType<uint32_t>("uint32_t");
    // The default connection type is decided at each emit: from the worker thread the call is
    // queued to this object's thread, so m_converter is not touched by the worker.
    connect(this, &GMConverterObject::seedConvertPro, this, &GMConverterObject::UpdataConverPro);
}

GMConverterObject::~GMConverterObject()
{
    releaseConverter();
}

void GMConverterObject::setConvertConfig(ConvertConfig config)
{
    m_config = config;
}

ConvertConfig GMConverterObject::convertConfig() const
{
    return m_config;
}

QString GMConverterObject::buildTrimOutputPath(const QString &outputFolder, const QString &sourceFileName,
                                               QString &outTitle)
{
    QString base = sourceFileName;
    QString extension;
    const int dot = sourceFileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        base = sourceFileName.left(dot);
        extension = sourceFileName.mid(dot + 1);
    }
    // Trimming a trim starts again from the plain name: "clip_Trim_002.mp4" has the base "clip"
    // and gives "clip_Trim_001.mp4" if that is free.
    const int trim = base.lastIndexOf(QLatin1String("_Trim"));
    if (trim >= 0)
        base.truncate(trim);

    QString path;
    // Three digits are a minimum width: 7 becomes "007", 1000 stays "1000". The loop ends only at
    // a name that does not exist yet.
    for (int n = 1;; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        outTitle = base + QLatin1String("_Trim_") + number;
        if (dot >= 0)
            outTitle += QLatin1Char('.') + extension;
        path = outputFolder + outTitle;
        if (!QFile::exists(path))
            return path;
    }
}

void GMConverterObject::startConvert()
{
    const QByteArray source = m_config.sourcePath.toUtf8();
    QString title;
    m_config.outputPath = buildTrimOutputPath(m_config.outputFolder, m_config.sourceFileName, title);
    m_config.outputTitle = title;
    const QByteArray output = m_config.outputPath.toUtf8();

    releaseConverter();
    m_converter = createConverter();

    // Sent before the converter is started, so listeners see the start before the finish even when
    // the job is refused at once.
    emit emitConvertedStart();
    if (!m_config.outputConfig
        || !m_converter->startConvert(source.constData(), output.constData(), m_config.outputConfig, this,
                                      converterProgressCallback, false)) {
        // A job that did not open placed nothing: whatever lies at the path is not ours.
        emit emitConvertedFinish(false);
    }
}

void GMConverterObject::stopConvert()
{
    if (!m_converter)
        return;
    // Reports already queued still arrive after the release, which is why UpdataConverPro tests
    // m_converter before using it.
    m_converter->stopConvert();
    releaseConverter();
}

void GMConverterObject::releaseConverter()
{
    if (!m_converter)
        return;
    // The handles are reached through the object, so they go before the delete.
    releaseConverterHandles(m_converter);
    delete m_converter;
    m_converter = nullptr;
}

void GMConverterObject::UpdataConverPro(uint32_t progress, convertState state)
{
    emit emitConvertProgress(progress);
    if (state == convertFinished) {
        // The file lies where the engine placed it: its folder may have been renamed or moved meanwhile.
        const std::string placed = m_converter ? m_converter->finishedPath() : std::string();
        if (!placed.empty())
            m_config.outputPath = QString::fromStdString(placed);
        emit emitConvertedFinish(true);
    } else if (state != convertProgress) {
        // The engine keeps the part of a stopped job: an export that did not finish leaves no file. The worker may
        // still be closing the output, so it is stopped first; only the file it placed goes, never one another put
        // at the path.
        if (m_converter) {
            m_converter->stopConvert();
            m_converter->removePlacedOutput();
            releaseConverter();
        }
        emit emitConvertedFinish(false);
    }
}
