// The format dialog as the recorder's main window opens it from the options page (Xvfb with openbox): the
// dialog of the current mode comes up modally over the main window, its choice becomes the format the next
// recording uses, and the page's reset returns both modes to their default formats. A screenshot shows the
// dialog with its settings panel.

#include "recorder/app/MainWindow.h"
#include "recorder/app/common/KeyApplication.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QFormatDlg.h"
#include "recorder/history/QFormatSettingDlg.h"
#include "recorder/history/QFormatType.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "recorder/settings/QOptionsMainDlg.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMListView.h"

#include "../settings/RecorderTestHome.h"

#include <QDir>
#include <QParallelAnimationGroup>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "tests/recorder/common/RecorderDesktop.h"

using namespace recorder;

namespace {

// Runs the answer once on the format dialog when it is up modally.
class DialogAnswer : public QObject
{
public:
    explicit DialogAnswer(std::function<void(QFormatDlg *)> answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QFormatDlg *>(QApplication::activeModalWidget());
            if (!dialog || m_done)
                return;
            m_done = true;
            m_timer.stop();
            m_answer(dialog);
        });
        m_timer.start(20);
    }
    bool done() const { return m_done; }

private:
    std::function<void(QFormatDlg *)> m_answer;
    QTimer m_timer;
    bool m_done = false;
};

QStringList visibleTabs(QFormatDlg *dialog)
{
    QStringList tabs;
    for (QGMBaseButton *tab : dialog->formatType()->buttons())
        if (!tab->isHidden())
            tabs << tab->text();
    return tabs;
}

} // namespace

class RecorderFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_options = m_window->findChild<QOptionsMainDlg *>();
        QVERIFY(m_options);
    }
    void cleanupTestCase()
    {
        QFormatDlg::release();
        delete m_window;
    }

    void videoFormatFromTheOptionsPage()
    {
        bool modal = false, video = false, centred = false;
        QStringList tabs;
        DialogAnswer answer([&](QFormatDlg *dialog) {
            modal = dialog->isModal();
            video = dialog->isVideoMode();
            tabs = visibleTabs(dialog);
            centred = (dialog->frameGeometry().center() - m_window->frameGeometry().center()).manhattanLength() < 40;
            // The settings panel slid in, as the tile's "Settings" button shows it; then a screenshot.
            QGMListView *grid = dialog->findChild<QGMListView *>("m_listView");
            dialog->OnSetting(grid->currentIndex());
            // The slide runs for its own time; a busy machine may need longer to draw its last step.
            auto *slide = dialog->findChild<QParallelAnimationGroup *>();
            QTest::qWaitFor([slide] { return slide && slide->state() == QAbstractAnimation::Stopped; }, 5000);
            QTest::qWait(50);
            const QString folder = QStringLiteral(CB_BINARY_DIR "/recorder-shots");
            QDir().mkpath(folder);
            dialog->grab().save(folder + "/format_dialog.png");
            m_shot = dialog->grab().toImage();
            m_panel = dialog->findChild<QFormatSettingDlg *>()->geometry();
            dialog->findChild<QGMComboBox *>("m_cmbQuality")->setCurrentIndex(1);
            dialog->findChild<QGMBaseButton *>("m_btnOk")->click();
        });
        m_options->basicOptions()->m_btnFormat->click();
        QVERIFY(answer.done());
        QVERIFY(modal && video);
        QVERIFY(centred);
        QCOMPARE(tabs, (QStringList{"General Video", "HD Video", "Web Video", "Devices"}));
        QCOMPARE(m_panel, QRect(21, 291, 648, 88));
        QVERIFY(!m_shot.isNull());
        // The panel's dark face (36, 36, 36) under the grid.
        QCOMPARE(m_shot.pixelColor(300, 370).rgb(), QColor(36, 36, 36).rgb());

        QCOMPARE(customFormatAttribute("4000", "QUALITY_VALUE"), QStringLiteral("1"));
        QCOMPARE(currentOutputFormat(), outputFormatInfo(true));
        QCOMPARE(currentOutputFormat()->quality, 50);
        QCOMPARE(m_options->basicOptions()->m_btnFormat->text(), QStringLiteral("MP4 Video (H.264/AAC)"));
    }

    void audioModeOpensTheAudioFormats()
    {
        m_window->setVideoFormat(false);
        QStringList tabs;
        DialogAnswer answer([&](QFormatDlg *dialog) {
            tabs = visibleTabs(dialog);
            dialog->selectFormatById("5002");
            dialog->findChild<QGMBaseButton *>("m_btnOk")->click();
        });
        m_options->basicOptions()->m_btnFormat->click();
        QVERIFY(answer.done());
        QCOMPARE(tabs, QStringList{"General Audio"});
        QCOMPARE(currentOutputFormat(), outputFormatInfo(false));
        QCOMPARE(currentOutputFormat()->extension, QStringLiteral("wav"));
        QCOMPARE(readSettingValue("FormatSet", "Audio_Id", ""), QStringLiteral("5002"));
        m_window->setVideoFormat(true);
    }

    void resetReturnsToTheDefaultFormats()
    {
        QVERIFY(QFormatDlg::instance(nullptr));
        m_options->m_btnReset->click();
        QCOMPARE(readSettingValue("FormatSet", "Audio_Id", ""), QStringLiteral("5000"));
        QCOMPARE(outputFormatInfo(false)->extension, QStringLiteral("mp3"));
        QCOMPARE(currentFormatChoice(false)->formatId, QStringLiteral("5000"));
        // The main window made a fresh dialog for it, owned by itself.
        QFormatDlg *dialog = QFormatDlg::instance(nullptr);
        QCOMPARE(dialog->parentWidget(), m_window);
    }

private:
    MainWindow *m_window = nullptr;
    QOptionsMainDlg *m_options = nullptr;
    QImage m_shot;
    QRect m_panel;
};

int main(int argc, char **argv)
{
    RecorderDesktop desktop;
    if (!desktop.start(0))
        return 77;
    int status = 0;
    {
        KeyApplication app(argc, argv);
        RecorderFormatTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_recorderformat.moc"
