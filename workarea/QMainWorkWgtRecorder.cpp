// Recorder launch: the editor does not capture anything itself, it starts the Recorder program beside it for a
// screen recording or a voice-over. Recorder reports back through the single-instance channel (the main
// window's message handler switches the recording state kept here).

#include "editor/common/SettingsStore.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QMainWorkWgt.h"

#include <QFileInfo>
#include <QProcess>

namespace {

const char kRemindGroup[] = "REMIND_ITEM";
const char kRecordReset[] = "isRecordReset";

} // namespace

QString QMainWorkWgt::recorderProgram()
{
    return appFilePath(QString()) + QStringLiteral("/Recorder");
}

QStringList QMainWorkWgt::recorderArguments(bool audioOnly)
{
    QStringList arguments{QStringLiteral("cutbench")};
    if (audioOnly)
        arguments << QStringLiteral("[:Only_Audio_Mode]");
    if (readSetting(kRemindGroup, kRecordReset, QStringLiteral("N")) == QLatin1String("Y"))
        arguments << QStringLiteral("[:Record_Reset]");
    return arguments;
}

bool QMainWorkWgt::OnShowRecordProcess(bool audioOnly)
{
    const QString program = recorderProgram();
    // Detached: a recording goes on when the editor closes, and a slow start never holds the GUI. A program
    // that cannot be started is reported like a missing one, so the window is not minimised for nothing.
    if (!QFileInfo(program).isFile()
        || !QProcess::startDetached(program, recorderArguments(audioOnly))) {
        QGMMessageBox::showMessage(this, tr("Open error!"), QString(), QGMMessageBox::ErrorIcon,
                                   QGMMessageBox::OkSet);
        return false;
    }
    writeSetting(kRemindGroup, kRecordReset, QStringLiteral("N"));
    return true;
}

void QMainWorkWgt::OnRecorder()
{
    if (m_recorderRunning && m_recorderAudioOnly
        && QGMMessageBox::showMessage(this,
                                      tr("Audio recording is in progress. Do you want to stop it \n"
                                         "and start the screen recording?"),
                                      QString(), QGMMessageBox::WarningIcon, QGMMessageBox::YesNoSet)
               != QGMMessageBox::YesResult)
        return;
    if (OnShowRecordProcess(false))
        emit emitShowMinimized();
}

void QMainWorkWgt::OnAudioRecord()
{
    if (m_recorderRunning && !m_recorderAudioOnly
        && QGMMessageBox::showMessage(this,
                                      tr("Screen recording is in progress. Do you want to stop it \n"
                                         "and start the audio recording?"),
                                      QString(), QGMMessageBox::WarningIcon, QGMMessageBox::YesNoSet)
               != QGMMessageBox::YesResult)
        return;
    OnShowRecordProcess(true);
}
