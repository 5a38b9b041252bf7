// The game recording tips: the reminder setting shown as the box, each tick turning it off with one usage
// event (sent to a local collector), unticking turning it back on without one.

#include "PanelTestSetup.h"

#include "../../online/OnlineTestEnv.h"
#include "../../online/OnlineTestServer.h"

#include "online/QGMGAManager.h"
#include "recorder/app/common/QGASender.h"
#include "recorder/capture/panels/QGameTipsDlg.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace paneltest;

// Drives the tips dialog through its widgets and compares them with the shared GeneralSettings
// object. initTestCase() has to succeed first, since it fills m_env and m_general, which the tests
// use without a check. The event test points m_env at a local server, initialises the manager and
// loads its event table before it clicks, then polls for the requests. cleanupTestCase() releases
// both singletons before it deletes the environment.
class tst_GameTips : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void boxShowsTheReminder_data();
    void boxShowsTheReminder();
    void ticksSendOneEventEach();
    void okAccepts();

private:
    QTemporaryDir m_home, m_plugins;
    OnlineTestEnv *m_env = nullptr;
    GeneralSettings *m_general = nullptr;
};

void tst_GameTips::initTestCase()
{
    QVERIFY(setUp(m_home, m_plugins));
    m_env = new OnlineTestEnv;
    m_general = RecorderSettings::getInstance()->general;
}

void tst_GameTips::cleanupTestCase()
{
    QGMGAManager::release();
    QGASender::releaseInstance();
    delete m_env;
}

void tst_GameTips::boxShowsTheReminder_data()
{
    QTest::addColumn<bool>("remind");
    QTest::newRow("reminder on") << true;
    QTest::newRow("reminder off") << false;
}

void tst_GameTips::boxShowsTheReminder()
{
    QFETCH(bool, remind);
    m_general->remindGameRecording = remind;
    QGameTipsDlg dialog;
    // The box is the inverse of the setting: remindGameRecording true gives an unchecked box,
    // false a checked one.
    QCOMPARE(dialog.remindBox()->isChecked(), !remind);
    QCOMPARE(dialog.size(), QSize(410, 162));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quorvel Recorder"));
    QCOMPARE(dialog.tipLabel()->text(), QStringLiteral("Game Recording Tips:"));
    QVERIFY(dialog.textLabel()->text().startsWith(QStringLiteral("1.Make sure the game process is started.\n\n2.")));
    dialog.show();
    // QRect::bottom() is the last row inside the rectangle, so + 11 means 10 free rows between the
    // labels.
    QCOMPARE(dialog.textLabel()->y(), dialog.tipLabel()->geometry().bottom() + 11);
    QCOMPARE(dialog.okButton()->geometry().right(), 410 - 21);
    QVERIFY(dialog.okButton()->y() > 162 - 50);
    grabbed(&dialog, QStringLiteral("game_tips_") + (remind ? "on" : "off"));
}

void tst_GameTips::ticksSendOneEventEach()
{
    OnlineTestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    m_env->set({{QStringLiteral("endpoints/collector"), server.baseUrl()},
                {QStringLiteral("network/caFile"), server.caFile()}});
    QGMGAManager *manager = QGMGAManager::instance();
    manager->init(QStringLiteral("id+97000"), QStringLiteral("Quorvel Recorder"), QString(), QString());
    manager->loadConfig(QStringLiteral(CB_SOURCE_DIR "/resources/recorder_res/GAConfigure.dat"));

    m_general->remindGameRecording = true;
    QGameTipsDlg dialog;
    dialog.show();
    // The box starts unchecked. The steps click on (event 1), off, on (event 2), off, leave it
    // off, then on (event 3): five clicks, three events.
    for (bool tick : {true, false, true, false, false, true}) {
        if (dialog.remindBox()->isChecked() != tick)
            QTest::mouseClick(dialog.remindBox(), Qt::LeftButton, Qt::NoModifier, QPoint(5, dialog.remindBox()->height() / 2));
        QCOMPARE(dialog.remindBox()->isChecked(), tick);
        QCOMPARE(m_general->remindGameRecording, !tick);
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 3, 20000);
    // Polling stops as soon as the third request is in, so this pause gives a surplus fourth one
    // time to show up.
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), 3);
    // The expected name comes from the loaded event table, so this loop has to run before the
    // manager is released.
    for (const auto &request : server.requests())
        QVERIFY2(request.path.contains(manager->events().value(24).name.toUtf8().toPercentEncoding()),
                 qPrintable(request.path));
    QGMGAManager::release();
    m_env->clearOverrides();
}

void tst_GameTips::okAccepts()
{
    QGameTipsDlg dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_GameTips)
#include "tst_gametips.moc"
