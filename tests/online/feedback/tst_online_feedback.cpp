// The feedback form: its rules, its pictures and what the service receives.
#include "../OnlineTestEnv.h"
#include "../OnlineTestServer.h"

#include "online/feedback/QGMFeedbackDialog.h"
#include "online/feedback/QGMFeedbackWidgets.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMTextEdit.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

// The environment and the server are shared by the whole run, while each test builds its own
// dialog. The request log is never emptied, so the order of the tests matters:
// serverReceivesTheForm() counts on no earlier test having sent anything.
class TestOnlineFeedback : public QObject
{
    Q_OBJECT

private:
    OnlineTestEnv *m_env = nullptr;
    OnlineTestServer *m_server = nullptr;
    // The text last handed to the sign function, kept so that a test can compare it exactly.
    QByteArray m_signed;

    // Needs a started server, since the address contains its port. The fixed signature "SIGNED"
    // makes the sent form predictable. The issue types get the indexes 0 to 2 with the keys 1, 2
    // and 11.
    void fill(QGMFeedbackDialog &dialog)
    {
        dialog.setSignFunction([this](const QByteArray &text) {
            m_signed = text;
            return QByteArray("SIGNED");
        });
        dialog.setRequestParams(m_server->url(QStringLiteral("/api/feedback/store")), QStringLiteral("97000"),
                                QStringLiteral("0A1B2C3D4E5F"), QStringLiteral("1.0.0"));
        const char *types[] = {"Crash", "Interface/Playback lagging", "Other issues"};
        const int keys[] = {1, 2, 11};
        // The last argument is true only for key 11, "Other issues", the type for which the tests
        // expect a description to be required.
        for (int i = 0; i < 3; ++i)
            dialog.addIssueType(QString::fromLatin1(types[i]), QString::fromLatin1(types[i]), keys[i], keys[i] == 11);
        dialog.resetIssueCombo();
    }

    // Returns the path of an 8x8 PNG brought to exactly the given number of bytes. The size must
    // not be below that of the encoded image, or its data would be cut. The same name overwrites
    // the earlier file.
    QString picture(const QString &name, qint64 size)
    {
        const QString path = m_env->path() + QLatin1Char('/') + name;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "PNG");
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.resize(size); // a PNG with trailing bytes still loads and has the wanted size
        return path;
    }

private slots:
    void initTestCase()
    {
        m_env = new OnlineTestEnv;
        m_server = new OnlineTestServer;
        // On failure QtTest skips the tests but still runs cleanupTestCase(). The CA file is named
        // in the settings only afterwards, because start() is what makes it.
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        m_env->set({{QStringLiteral("network/caFile"), OnlineTestServer::caFile()}});
    }
    void cleanupTestCase()
    {
        // The server goes first, so its process has ended before the folders of the environment
        // are removed.
        delete m_server;
        delete m_env;
    }

    // Issue -1 is no choice, 0 is "Crash" and 2 is "Other issues". The button needs a type, and
    // for index 2 also a description; the star depends on the type alone, so it stays when text is
    // present.
    void submitButtonRules_data()
    {
        QTest::addColumn<int>("issue");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("star");
        QTest::newRow("nothing chosen") << -1 << "" << false << false;
        QTest::newRow("crash, empty") << 0 << "" << true << false;
        QTest::newRow("other issues, empty") << 2 << "" << false << true;
        QTest::newRow("other issues, described") << 2 << "it froze" << true << true;
    }
    void submitButtonRules()
    {
        QFETCH(int, issue);
        QFETCH(QString, description);
        QGMFeedbackDialog dialog;
        fill(dialog);
        QCOMPARE(dialog.issueCombo()->currentIndex(), -1);
        QVERIFY(!dialog.submitButton()->isEnabled());
        // The text is set before the type, so choosing the type must take existing text into
        // account: in the last row the button becomes enabled by the index change alone.
        dialog.descriptionEdit()->textEdit()->setPlainText(description);
        dialog.issueCombo()->setCurrentIndex(issue);
        QTEST(dialog.submitButton()->isEnabled(), "enabled");
        QTEST(dialog.descriptionTitle()->isStarVisible(), "star");
    }

    void descriptionIsCutAt1000()
    {
        QGMFeedbackDialog dialog;
        fill(dialog);
        QTextEdit *edit = dialog.descriptionEdit()->textEdit();
        // Inserts 1200 characters in one step, as a paste does, so the limit must hold for more
        // than single key presses.
        edit->insertPlainText(QString(1200, QLatin1Char('w')));
        QCOMPARE(edit->toPlainText().size(), 1000);
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("1000/1000"));
        edit->clear();
        edit->insertPlainText(QStringLiteral("abc"));
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("3/1000"));
    }

    void emailCheck_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ab@example.com" << true;
        QTest::newRow("dots and dash") << "a.b-c@mail-x.example.org" << true;
        QTest::newRow("one letter before @") << "a@example.com" << false;
        QTest::newRow("upper-case top level") << "ab@example.COM" << false;
        QTest::newRow("no top level") << "ab@example" << false;
    }
    void emailCheck()
    {
        QFETCH(QString, email);
        QTEST(QGMFeedbackDialog::isValidEmail(email), "valid");
    }

    void pictureRules()
    {
        QGMFeedbackDialog dialog;
        QFbImageOperate *pictures = dialog.pictures();
        // The dialog is never shown here, so isVisible() would be false for each child. isHidden()
        // tells whether the widget itself was hidden.
        QVERIFY(pictures->strip()->isHidden());
        // Index -1 adds a picture. The limit is inclusive: 3145728 bytes pass, and 3145729 are
        // refused below with a notice.
        QVERIFY(pictures->addImageFile(-1, picture(QStringLiteral("exact.png"), 3 * 1024 * 1024)));
        QVERIFY(!pictures->strip()->isHidden());
        QVERIFY(!pictures->addImageFile(-1, picture(QStringLiteral("over.png"), 3 * 1024 * 1024 + 1)));
        QCOMPARE(QFbMessageBox::lastToastText(), QStringLiteral("Picture size exceeds limit. Please try again!"));
        // The refused picture does not count, so one plus four makes five, the maximum, at which
        // the empty tile disappears.
        for (int i = 0; i < 4; ++i)
            QVERIFY(pictures->addImageFile(-1, picture(QStringLiteral("p%1.png").arg(i), 100)));
        QCOMPARE(pictures->strip()->imageCount(), 5);
        QVERIFY(pictures->strip()->addTile()->isHidden());
        pictures->addImageFile(-1, picture(QStringLiteral("sixth.png"), 100));
        QCOMPARE(pictures->strip()->imageCount(), 5);
        // Replacing a tile keeps the count; deleting shows the empty tile again.
        QVERIFY(pictures->addImageFile(1, picture(QStringLiteral("replace.png"), 100)));
        // Tile 1 held p0.png before, as tile 0 is exact.png.
        QCOMPARE(pictures->imagePaths().at(1), m_env->path() + QStringLiteral("/replace.png"));
        // Emitting the signal reaches the connected code without a real mouse click, which a
        // dialog that is not shown could not receive.
        emit pictures->strip()->tile(0)->deleteButton()->clicked();
        QCOMPARE(pictures->strip()->imageCount(), 4);
        QVERIFY(!pictures->strip()->addTile()->isHidden());
    }

    void serverReceivesTheForm()
    {
        m_server->setRoute(QStringLiteral("/api/feedback/store"), {{QStringLiteral("body"), QStringLiteral("{\"status\":\"true\"}")}});
        QGMFeedbackDialog dialog;
        fill(dialog);
        // Shown because the visibility is part of the result: the dialog must stay open after a
        // failure and close after a success.
        dialog.show();
        dialog.issueCombo()->setCurrentIndex(0);
        dialog.descriptionEdit()->textEdit()->setPlainText(QStringLiteral("crash & burn"));
        QVERIFY(dialog.pictures()->addImageFile(-1, picture(QStringLiteral("one.png"), 200)));
        QVERIFY(dialog.pictures()->addImageFile(-1, picture(QStringLiteral("two.png"), 300)));
        // The results are checked right after the call, with no waiting, so the test relies on
        // onSubmit() returning only once the answer has been handled.
        dialog.onSubmit();

        // The signed text has its keys in alphabetical order and its values unescaped, so the "&"
        // in the description stays as it is. An empty e-mail keeps its key, and the pictures are
        // not part of the text.
        QCOMPARE(m_signed, QByteArray("content=crash & burn&did=0A1B2C3D4E5F&email=&feedback_type=Crash&pid=97000"
                                      "&type_key=1&version=1.0.0"));
        QCOMPARE(m_server->requests().size(), 1);
        const OnlineTestServer::Request request = m_server->requests().first();
        QCOMPARE(request.method, QStringLiteral("POST"));
        QStringList names;
        // The lookbehind skips the name=" inside filename=". Latin-1 with an explicit size maps
        // each byte to one character, so zero bytes in the pictures do not end the text.
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("(?<![a-z])name=\"([^\"]+)\"")).globalMatch(QString::fromLatin1(request.body.constData(), request.body.size()));
        while (it.hasNext())
            names << it.next().captured(1);
        // The order in the body differs from that of the signed text, and both pictures use the
        // same field name.
        QCOMPARE(names, (QStringList{"pid", "did", "feedback_type", "content", "email", "sign", "type_key", "version",
                                     "images[]", "images[]"}));
        QVERIFY(request.body.contains("SIGNED"));
        QVERIFY(request.body.contains("crash & burn"));
        // A string "true" is no success: the form stays with its content.
        QCOMPARE(QFbMessageBox::lastToastText(), QStringLiteral("Submission failed!"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.descriptionEdit()->textEdit()->toPlainText(), QStringLiteral("crash & burn"));

        // The same dialog is submitted again, now with a JSON true, to show that a failed attempt
        // does not block the next one.
        m_server->setRoute(QStringLiteral("/api/feedback/store"), {{QStringLiteral("body"), QStringLiteral("{\"status\":true}")}});
        dialog.onSubmit();
        QCOMPARE(QFbMessageBox::lastToastText(), QStringLiteral("Submitted successfully! Thank you for your feedback!"));
        QVERIFY(!dialog.isVisible());
    }

    // The first row must be stopped by the address check although the server is reachable. The
    // second leaves the e-mail empty, which is allowed, and so gets as far as the connection.
    void refusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("notice");
        QTest::newRow("bad e-mail") << "x@y" << true << "Please enter the correct email address.";
        QTest::newRow("no server") << "" << false << "Network error. Please check your network connection!";
    }
    void refusals()
    {
        QFETCH(QString, email);
        QFETCH(bool, reachable);
        QGMFeedbackDialog dialog;
        fill(dialog);
        // Replaces the address set by fill() with port 1 of the local machine, where no server is
        // expected.
        if (!reachable)
            dialog.setRequestParams(QStringLiteral("https://127.0.0.1:1/api/feedback/store"), QStringLiteral("97000"),
                                    QStringLiteral("0A1B2C3D4E5F"), QStringLiteral("1.0.0"));
        // "Crash" needs no description, so nothing but the row's own cause can refuse the form.
        dialog.issueCombo()->setCurrentIndex(0);
        dialog.emailEdit()->setText(email);
        // The log still holds the requests of the earlier tests, so only a change in the count
        // matters.
        const int before = m_server->requests().size();
        dialog.onSubmit();
        QTEST(QFbMessageBox::lastToastText(), "notice");
        QCOMPARE(m_server->requests().size(), before);
    }
};

// Creates the application object that the widgets need. The .moc include belongs here because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestOnlineFeedback)
#include "tst_online_feedback.moc"
