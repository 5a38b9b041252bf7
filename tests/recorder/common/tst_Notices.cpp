// The toolbar notice's "Don't remind me" answer for every way of closing, and the ask-tip flag that follows
// every click of its box.

#include "TestSkin.h"
#include "recorder/app/common/QAskTipDlg.h"
#include "recorder/app/common/QRecorderMessage.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Closer = std::function<void(QRecorderMessage &)>;
// Lets a std::function travel through QVariant, which addColumn and QFETCH need for the "close"
// column.
Q_DECLARE_METATYPE(Closer)

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recorderMessageLook();
    void showAgain_data();
    void showAgain();
    void askTipFlagFollowsEveryClick();
    void askTipWithoutFlag();

private:
    QTemporaryDir m_res;
};

void TestNotices::initTestCase()
{
    QVERIFY(testskin::writeRecorderSkin(m_res.path()));
    // The skin is written and made the resource folder before the first dialog is built, so the
    // dialogs find their pictures.
    setRecorderResDir(m_res.path());
}

void TestNotices::recorderMessageLook()
{
    QRecorderMessage message;
    message.show();
    QVERIFY(QTest::qWaitForWindowExposed(&message));
    QCOMPARE(message.size(), QSize(345, 150));
    QCOMPARE(message.messageLabel()->text(), QStringLiteral("The recording toolbar has been minimized to tray."));
    QCOMPARE(message.messageLabel()->pos(), QPoint(38, 58));
    QCOMPARE(message.noteBox()->text(), QStringLiteral("Don't remind me"));
    // The button sits 28 from the right edge and 20 from the bottom: x = 345 - 60 - 28 = 257, y =
    // 150 - 24 - 20 = 106.
    QCOMPARE(message.okButton()->geometry(), QRect(345 - 60 - 28, 150 - 24 - 20, 60, 24));
    QCOMPARE(message.noteBox()->x(), 28);
    QCOMPARE(message.noteBox()->geometry().center().y() - message.okButton()->geometry().center().y() <= 1, true);
    message.grab().save(QStringLiteral("/tmp/rectk_recorder_message.png"));
}

void TestNotices::showAgain_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<Closer>("close");
    // The closers send real mouse and key events, so each row takes the same path as a user
    // instead of calling a close method.
    const Closer ok = [](QRecorderMessage &m) { QTest::mouseClick(m.okButton(), Qt::LeftButton); };
    const Closer cross = [](QRecorderMessage &m) { QTest::mouseClick(m.closeButton(), Qt::LeftButton); };
    const Closer escape = [](QRecorderMessage &m) { QTest::keyClick(&m, Qt::Key_Escape); };
    QTest::newRow("OK") << false << ok;
    QTest::newRow("close button") << false << cross;
    QTest::newRow("Escape") << false << escape;
    QTest::newRow("ticked, OK") << true << ok;
    QTest::newRow("ticked, close button") << true << cross;
    QTest::newRow("ticked, Escape") << true << escape;
}

void TestNotices::showAgain()
{
    QFETCH(bool, tick);
    QFETCH(Closer, close);
    QRecorderMessage message;
    bool ran = false;
    // Queued before exec(), which blocks until the notice closes; the steps then run inside its
    // event loop. With the message as context, the timer cannot fire after the message is gone.
    QTimer::singleShot(0, &message, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&message));
        if (tick)
            QTest::mouseClick(message.noteBox(), Qt::LeftButton, {}, QPoint(5, message.noteBox()->height() / 2));
        close(message);
        // A failed QVERIFY returns only from the lambda. Reaching this line is what tells the
        // outer test that the steps were carried out.
        ran = true;
    });
    QTimer::singleShot(10000, &message, &QWidget::hide); // never hangs
    message.exec();
    QVERIFY(ran);
    QVERIFY(!message.isVisible());
    // Only the tick decides the answer; the way of closing must make no difference.
    QCOMPARE(message.showAgain(), !tick);
}

void TestNotices::askTipFlagFollowsEveryClick()
{
    QAskTipDlg box;
    box.setText(QStringLiteral("Exclude windows failed!"));
    box.setButtons(QGMMessageBox::CancelSet);
    box.setCheckText(QStringLiteral("Don't ask again"));
    QCOMPARE(box.checkBox()->text(), QStringLiteral("Don't ask again"));

    // Ticked before the flag is handed over: written at once.
    box.checkBox()->setChecked(true);
    bool flag = false;
    // The box keeps this address and writes later clicks through it, so the flag has to stay alive
    // while the box can be clicked.
    QVERIFY(box.setDontAskFlag(&flag));
    QVERIFY(flag);

    int result = 0;
    QList<bool> seen;
    QTimer::singleShot(0, &box, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // A point near the left end, at half height, lands on the tick square.
        const QPoint inBox(5, box.checkBox()->height() / 2);
        // The box starts ticked, so three clicks give false, true, false. The flag is read after
        // each one to show that it does not wait for the dialog to close.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(box.checkBox(), Qt::LeftButton, {}, inBox);
            seen << flag;
        }
        QGMBaseButton *cancel = nullptr;
        for (QGMBaseButton *b : box.buttons()) {
            // The button is found by its result code, so the test does not depend on button order.
            if (b->resultCode() == QGMMessageBox::CancelResult)
                cancel = b;
        }
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    result = box.exec();
    QCOMPARE(result, int(QGMMessageBox::CancelResult));
    QCOMPARE(seen, (QList<bool>{false, true, false}));
    // Cancelling does not undo the clicks: the flag keeps its last value.
    QVERIFY(!flag);
    // Placed in the band above the bottom margin, left of the buttons.
    const QGMMessageBoxResource r = box.resource();
    QCOMPARE(box.checkBox()->x(), r.marginLeft + 20);
    // The band is 50 high and the check box is centred in it; a box 20 high would start (50 - 20)
    // / 2 = 15 below the top of the band.
    QCOMPARE(box.checkBox()->y(), box.height() - r.marginBottom - 50 + (50 - box.checkBox()->height()) / 2);
}

void TestNotices::askTipWithoutFlag()
{
    QAskTipDlg box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // No flag has been handed over yet, so the click has to change the box without writing
    // anywhere.
    QTest::mouseClick(box.checkBox(), Qt::LeftButton, {}, QPoint(5, box.checkBox()->height() / 2));
    QVERIFY(box.checkBox()->isChecked());
    // A null pointer is accepted and also reports success.
    QVERIFY(box.setDontAskFlag(nullptr));
}

QTEST_MAIN(TestNotices)
#include "tst_Notices.moc"
